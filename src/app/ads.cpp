#include "app/ads.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"

namespace wrendal {

namespace {

uint32_t premul(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

// A dark panel with a glowing rim: the look of the game's own cards.
std::shared_ptr<gpu::Texture> panel(int w, int h, uint32_t rim) {
  std::vector<uint32_t> px(size_t(w) * h);
  uint32_t rr = (rim >> 16) & 0xFF, rg = (rim >> 8) & 0xFF, rb = rim & 0xFF;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
      double glow = std::exp(-edge / 3.0);
      double shade = 0.5 + 0.5 * double(y) / h;
      uint32_t r = uint32_t(std::min(255.0, 18 * shade + rr * glow));
      uint32_t g = uint32_t(std::min(255.0, 14 * shade + rg * glow));
      uint32_t b = uint32_t(std::min(255.0, 40 * shade + rb * glow));
      px[size_t(y) * w + x] = premul(235, r, g, b);
    }
  }
  return std::make_shared<gpu::Texture>(w, h, std::move(px), false);
}

}  // namespace

void AdService::start(const std::string& publisherId) {
  started_ = true;
  base::logf("ads: %s stand-in started (publisher %s)", demo_ ? "demo" : "no-advert",
             publisherId.empty() ? "unset" : publisherId.c_str());
}

void AdService::showInterstitial(double nowMs) {
  if (!interstitialReady() || cardKind_ != Card::None) return;
  cardKind_ = Card::Interstitial;
  cardStart_ = nowMs;
  cardLength_ = kInterstitialMs;
  cardTapped_ = false;
  base::logf("ads: interstitial shown");
}

void AdService::showBanner() {
  if (!demo_ || !started_) return;
  banner_ = true;
}

void AdService::hideBanner() { banner_ = false; }

void AdService::fetchRewardedVideo() {
  if (demo_ && started_) rewardedLoaded_ = true;
}

void AdService::showRewardedVideo(double nowMs) {
  if (!rewardedVideoReady() || cardKind_ != Card::None) return;
  rewardedLoaded_ = false;
  cardKind_ = Card::RewardedVideo;
  cardStart_ = nowMs;
  cardLength_ = kRewardedVideoMs;
  base::logf("ads: rewarded video playing");
}

void AdService::tap() {
  if (cardKind_ == Card::Interstitial) cardTapped_ = true;
}

void AdService::ensurePictures() {
  if (!cardTex_) cardTex_ = panel(256, 160, 0x8040FF);
  if (!bannerTex_) bannerTex_ = panel(320, 50, 0x30C0FF);
  if (!barTex_) barTex_ = panel(16, 16, 0x60FFB0);
}

void AdService::frame(double nowMs, gpu::Container& overlay, int w, int h) {
  if (cardKind_ != Card::None && (nowMs - cardStart_ >= cardLength_ || cardTapped_)) {
    Card done = cardKind_;
    cardKind_ = Card::None;
    if (done == Card::RewardedVideo) {
      base::logf("ads: rewarded video completed");
      if (onRewardedVideoComplete) onRewardedVideoComplete();
    }
  }
  if (!demo_) return;
  ensurePictures();
  if (!cardImg_) {
    cardImg_ = overlay.addChild(std::make_unique<gpu::Image>(gpu::SubTexture(cardTex_)));
    barImg_ = overlay.addChild(std::make_unique<gpu::Image>(gpu::SubTexture(barTex_)));
    bannerImg_ = overlay.addChild(std::make_unique<gpu::Image>(gpu::SubTexture(bannerTex_)));
  }
  bool card = cardKind_ != Card::None;
  cardImg_->visible = card;
  barImg_->visible = card;
  if (card) {
    // the card covers the whole stage; the bar shows how far the advert has played
    cardImg_->setPosition(0, 0);
    cardImg_->scaleX = float(w) / cardTex_->width();
    cardImg_->scaleY = float(h) / cardTex_->height();
    double done = std::clamp((nowMs - cardStart_) / cardLength_, 0.0, 1.0);
    barImg_->setPosition(w * 0.1f, h * 0.8f);
    barImg_->scaleX = float(w * 0.8 * done / barTex_->width());
    barImg_->scaleY = float(h * 0.03 / barTex_->height());
  }
  bannerImg_->visible = banner_ && !card;
  float bw = std::min(float(w), 320.0f * h / 480.0f);
  bannerImg_->scaleX = bw / bannerTex_->width();
  bannerImg_->scaleY = bannerImg_->scaleX;
  bannerImg_->setPosition((w - bw) / 2, h - bannerTex_->height() * bannerImg_->scaleY);
}

}  // namespace wrendal

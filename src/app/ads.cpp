/*
 * Paints advert cards into bitmaps and runs the service's state on a clock that the caller passes
 * in. The show, hide, fetch and tap calls only change fields; frame() alone ends a card, runs the
 * completion callback and updates the overlay, so a card stays up until it is called. start() has
 * to come first, because requests to show or fetch are ignored before it. One full-screen card is
 * up at a time, and another asked for meanwhile is dropped, not queued.
 */
#include "app/ads.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "host/bitmap.h"
#include "host/fonts.h"

namespace wrendal {

namespace {

// A rounded rectangle of w × h at (x, y), corner radius r.
host::Path roundedRect(double x, double y, double w, double h, double r) {
  // Each corner is a curve whose control point is the square corner itself. r must not exceed half
  // the shorter side, or the straight edges would run backwards.
  host::Path p;
  p.moveTo(x + r, y).lineTo(x + w - r, y).curveTo(x + w, y, x + w, y + r).lineTo(x + w, y + h - r);
  p.curveTo(x + w, y + h, x + w - r, y + h).lineTo(x + r, y + h).curveTo(x, y + h, x, y + h - r);
  p.lineTo(x, y + r).curveTo(x, y, x + r, y).close();
  return p;
}

// A little snake of glowing discs along a wave, tail at the left, head (with eyes) at the right.
void drawSnake(host::Bitmap& bm, double x0, double x1, double cy, double r) {
  const int discs = 9;
  for (int i = 0; i < discs; ++i) {
    // Dividing by discs - 1 puts the last disc exactly at x1. Discs grow from 0.65 r to r, and
    // later ones overlap earlier ones, so the head ends on top.
    const double t = double(i) / (discs - 1);
    const double x = x0 + (x1 - x0) * t, y = cy + std::sin(t * 5.2) * r * 0.9;
    const double ri = r * (0.65 + 0.35 * t);
    bm.fillCircle(x, y, ri * 1.5, 0xFF6813, 0.18);
    bm.fillCircle(x, y, ri, i % 2 ? 0xFFB030 : 0xFF6813);
    if (i == discs - 1) {
      for (double side : {-1.0, 1.0}) {
        bm.fillCircle(x + ri * 0.35, y + side * ri * 0.45, ri * 0.34, 0xFFFFFF);
        bm.fillCircle(x + ri * 0.45, y + side * ri * 0.45, ri * 0.17, 0x000000);
      }
    }
  }
}

host::TextFormat textFormat(host::Font font, double size, uint32_t rgb, bool bold) {
  host::TextFormat f;
  f.font = font;
  f.size = size;
  f.rgb = rgb;
  f.bold = bold;
  return f;
}

}  // namespace

// Our own advert cards: a dark panel with a glowing rim, the game's snake, its name and one line.
// A wide banner sets them side by side; a full-screen card stacks them. Both are drawn larger than
// they are shown, so the text stays crisp when scaled down.
host::Bitmap makeAdCard(int w, int h, const std::string& line) {
  host::Bitmap bm(w, h);
  if (bm.empty()) return bm;
  // 640 × 100 counts as a banner, 800 × 500 does not.
  const bool banner = w >= 3 * h;
  // u is the layout unit, 1 at both 640 × 100 and 800 × 500, so the sizes below read as pixels of
  // those cards. The smaller ratio keeps a stacked card's parts within both sides.
  const double u = banner ? h / 100.0 : std::min(w / 800.0, h / 500.0);
  const double r = std::min(18 * u, h / 4.0);
  // The inset is half the rim's width, which keeps the outer half of the stroke inside the bitmap.
  const host::Path panelShape = roundedRect(1.5 * u, 1.5 * u, w - 3 * u, h - 3 * u, r);
  bm.fillPath(panelShape, host::Fill::vertical(0, h, {{0, 0x1B1140, 0.96}, {255, 0x33207A, 0.96}}));
  host::Stroke rim;
  rim.width = 3 * u;
  rim.rgb = 0x30C0FF;
  rim.alpha = 0.9;
  bm.strokePath(panelShape, rim);
  host::TextFormat title = textFormat(host::Font::Verdana, (banner ? 30 : 64) * u, 0xFFFFFF, true);
  host::TextFormat sub = textFormat(host::Font::Arial, (banner ? 19 : 30) * u, 0xBFE8FF, false);
  sub.wrap = true;
  if (banner) {
    drawSnake(bm, 26 * u, 138 * u, h / 2.0, 11 * u);
    host::drawText(bm, title, "WRENDAL", 168 * u, 14 * u);
    sub.width = w - 190 * u;
    host::drawText(bm, sub, line, 170 * u, 56 * u);
  } else {
    drawSnake(bm, w * 0.3, w * 0.7, h * 0.3, 30 * u);
    title.align = sub.align = host::TextAlign::Center;
    title.width = sub.width = w * 0.8;
    host::drawText(bm, title, "WRENDAL", w * 0.1, h * 0.48);
    host::drawText(bm, sub, line, w * 0.1, h * 0.68);
  }
  // the badge that says what this is
  const double bw = 38 * u, bh = 22 * u, bx = w - bw - 14 * u, by = 10 * u;
  bm.fillPath(roundedRect(bx, by, bw, bh, 6 * u), host::Fill::solid(0xFFD040));
  host::TextFormat badge = textFormat(host::Font::Arial, 15 * u, 0x1B1140, true);
  badge.align = host::TextAlign::Center;
  badge.width = bw;
  host::drawText(bm, badge, "AD", bx, by + 2 * u);
  return bm;
}

namespace {

std::shared_ptr<gpu::Texture> cardTexture(int w, int h, const std::string& line) {
  host::Bitmap bm = makeAdCard(w, h, line);
  // frame() divides the stage size by the texture's own, so even this single pixel covers the
  // stage as a full-screen card.
  if (bm.empty()) return std::make_shared<gpu::Texture>(1, 1, std::vector<uint32_t>{0xEE1B1140}, false);
  return std::make_shared<gpu::Texture>(w, h, bm.premultipliedPixels(), false);
}

// The progress bar of a full-screen card.
std::shared_ptr<gpu::Texture> barTexture() {
  return std::make_shared<gpu::Texture>(16, 16, std::vector<uint32_t>(256, 0xFF60FFB0), false);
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
  // A tap that closed an earlier interstitial leaves this set; uncleared, it would close the new
  // one on the next frame.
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
  // Showing uses up the loaded video, so another fetch is needed before the next. A call refused
  // above keeps it.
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
  if (!cardTex_) cardTex_ = cardTexture(800, 500, "Eat, grow, outlast: the longest snake of the day wins.");
  if (!bannerTex_) bannerTex_ = cardTexture(640, 100, "Eat, grow, outlast: today's longest snake wins!");
  if (!barTex_) barTex_ = barTexture();
}

void AdService::frame(double nowMs, gpu::Container& overlay, int w, int h) {
  if (cardKind_ != Card::None && (nowMs - cardStart_ >= cardLength_ || cardTapped_)) {
    Card done = cardKind_;
    // Cleared before the callback runs, so that the callback can already show another card.
    cardKind_ = Card::None;
    if (done == Card::RewardedVideo) {
      base::logf("ads: rewarded video completed");
      if (onRewardedVideoComplete) onRewardedVideoComplete();
    }
  }
  if (!demo_) return;
  ensurePictures();
  // The overlay owns the images and these pointers are kept for later frames, so it must stay
  // alive and be the same one each time. The bar is added after the card to lie over it.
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
    // At 1250 of 2500 ms this is 0.5, and on a stage 800 wide the bar is 320 pixels long.
    double done = std::clamp((nowMs - cardStart_) / cardLength_, 0.0, 1.0);
    barImg_->setPosition(w * 0.1f, h * 0.8f);
    barImg_->scaleX = float(w * 0.8 * done / barTex_->width());
    barImg_->scaleY = float(h * 0.03 / barTex_->height());
  }
  bannerImg_->visible = banner_ && !card;
  // The banner is 320 wide per 480 of stage height, but no wider than the stage. On 800 × 480 it
  // is drawn at scale 0.5, 50 high, with its top at 430.
  float bw = std::min(float(w), 320.0f * h / 480.0f);
  bannerImg_->scaleX = bw / bannerTex_->width();
  bannerImg_->scaleY = bannerImg_->scaleX;
  bannerImg_->setPosition((w - bw) / 2, h - bannerTex_->height() * bannerImg_->scaleY);
}

}  // namespace wrendal

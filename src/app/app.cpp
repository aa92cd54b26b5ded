#include "app/app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "host/bitmap.h"
#include "base/log.h"
#include "host/svg_asset.h"
#include "net/net_state.h"
#include "render/texture_cache.h"
#include "shell/main.h"

namespace wrendal {

namespace {
// The advertising network's publisher identifier is a build setting; WRENDAL_AD_PUBLISHER overrides it.
std::string publisherId() {
  const char* env = std::getenv("WRENDAL_AD_PUBLISHER");
  return env ? env : "0000000000000000000000000000wren";
}
}  // namespace

// A glowing ring with a bright head chasing round it: the snake waiting for the arena to load.
std::shared_ptr<gpu::Texture> makeLoadScreenPicture(int w, int h) {
  std::vector<uint32_t> px(size_t(w) * h, 0);
  double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.36;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double d = std::abs(std::sqrt(dx * dx + dy * dy) - r);
      double ang = std::atan2(dy, dx);                  // -pi..pi
      double along = (ang + 3.141592653589793) / 6.283185307179586;  // 0..1 round the ring
      double body = std::exp(-d * d / (2 * 14.0 * 14.0)) * (0.25 + 0.75 * along);
      double glow = std::exp(-d / 22.0) * 0.35 * along;
      double a = std::min(1.0, body + glow);
      uint32_t A = uint32_t(a * 255);
      uint32_t R = uint32_t(std::min(255.0, (90 + 120 * along) * a));
      uint32_t G = uint32_t(std::min(255.0, (60 + 40 * along) * a));
      uint32_t B = uint32_t(std::min(255.0, 255 * a));
      px[size_t(y) * w + x] = (A << 24) | (std::min(R, A) << 16) | (std::min(G, A) << 8) | std::min(B, A);
    }
  }
  return std::make_shared<gpu::Texture>(w, h, std::move(px), false);
}

// The load screen art rendered to cover the stage at half its resolution, to be shown twice as large;
// our procedural ring when the art cannot be read. The art is all glow and haze, which the enlarging
// does not spoil, and a quarter of the pixels is a quarter of the drawing: the first start waits for
// it. The picture is kept in the cache folder beside the texture sheets, keyed by the art, the stage
// size and the drawing code. `enlarge` is how much larger than its pixels it is to be shown.
constexpr double kLoadScreenResolution = 0.5;
std::shared_ptr<gpu::Texture> loadScreenPicture(const std::string& cacheDir, int stageW, int stageH, float& enlarge) {
  enlarge = float(1 / kLoadScreenResolution);
  const std::string art = host::assetPath("art/loadscreen.svg");
  texcache::Hasher key;
  key.add("loadscreen 2");
  texcache::addProgramIdentity(key);
  texcache::addFile(key, art);
  key.addU64(uint64_t(std::max(0, stageW)));
  key.addU64(uint64_t(std::max(0, stageH)));
  texcache::Index idx;
  idx.kind = "loadscreen";
  idx.key = key.digest();
  const std::string entry = cacheDir.empty() ? std::string() : texcache::entryPath(cacheDir, idx.key, idx.kind);
  if (!entry.empty()) {
    texcache::Index found;
    std::string why;
    std::vector<uint32_t> side;
    if (texcache::readIndex(entry, idx.key, found, why) && found.records.size() == 1 && found.records[0].placed &&
        found.records[0].x == 0 && found.records[0].y == 0 && texcache::readSheet(entry, idx.key, 0, side, why)) {
      const int w = found.records[0].w, h = found.records[0].h, n = found.sheetSize;
      std::vector<uint32_t> px(size_t(w) * size_t(h));
      for (int y = 0; y < h; ++y) std::memcpy(&px[size_t(y) * w], &side[size_t(y) * n], size_t(w) * 4);
      return std::make_shared<gpu::Texture>(w, h, std::move(px), false);
    }
  }

  host::Picture pic = host::Picture::load("loadscreen", 0, 0);
  if (pic.isStandIn() || pic.width() <= 0 || pic.height() <= 0) {
    enlarge = 1;
    return makeLoadScreenPicture(512, 512);
  }
  double scale = std::clamp(std::max(stageW / pic.width(), stageH / pic.height()) * kLoadScreenResolution, 0.05, 4.0);
  int w = std::max(1, int(pic.width() * scale)), h = std::max(1, int(pic.height() * scale));
  host::Bitmap bm(w, h);
  pic.draw(bm, host::Affine::scaling(scale));
  std::vector<uint32_t> px = bm.premultipliedPixels();
  if (!entry.empty() && !px.empty()) {
    // stored as a square "sheet" holding the one picture at its corner
    idx.sheetSize = std::max(w, h);
    idx.sheetCount = 1;
    idx.records.push_back({"loadscreen", 0, true, 0, 0, w, h});
    std::vector<uint32_t> square(size_t(idx.sheetSize) * size_t(idx.sheetSize), 0);
    for (int y = 0; y < h; ++y) std::memcpy(&square[size_t(y) * size_t(idx.sheetSize)], &px[size_t(y) * w], size_t(w) * 4);
    std::string why;
    if (!texcache::write(cacheDir, idx, {&square}, why)) base::logf("load screen: not cached: %s", why.c_str());
  }
  return std::make_shared<gpu::Texture>(w, h, std::move(px), false);
}

App::App(host::Host& host, gpu::Scene& scene, const Options& options)
    : host_(host), scene_(scene), options_(options), ads_(options.ads == "demo") {}

App::~App() { host_.timers().cancel(initial_data_timer_); }

std::string App::deviceOS() const {
  std::string v = host_.versionString();
  if (v.rfind("AND", 0) == 0) return "android";
  if (v.rfind("IOS", 0) == 0) return "ios";
  return "desktop";
}

void App::startUp() {
  // fonts are loaded by path when the texture pass first needs them
  // the advertising service
  ads_.start(publisherId());
  // the load screen shows over black until the scene's root exists (the run loop draws it)
  loadscreen_shown = true;
  // what Main is told about the device
  final_build = !options_.debugSheets;
  is_android = deviceOS() == "android";
  is_kindle = false;
  has_ads = true;
  // the game controller
  main_ = std::make_unique<Main>(host_, has_ads, is_android, is_kindle, final_build, scene_);
  Main& m = *main_;
  m.netState().web_host_url = options_.webHost;
  m.netState().ping_port = options_.pingPort;
  // ready takes the load screen down
  m.ready = [this] { loadscreen_shown = false; };
  // each completed video fetches the next one, then tells the game
  ads_.fetchRewardedVideo();
  ads_.onRewardedVideoComplete = [this] {
    ads_.fetchRewardedVideo();
    if (main_) main_->rewardedVideoAdShown();
  };
  // the other hook slots
  m.external_oef = [] {};
  m.showAd = [this] { showAd(); };
  m.hideBannerAd = [this] { hideBannerAd(); };
  m.checkRewardedVideoAd = [this] { main_->isGotRewardedVideoAd = isRewardedVideoAdAvailable(); };
  m.showRewardedVideoAd = [this] { showRewardedVideoAd(); };
  m.reportScore = [this](bool is_offline, double) { reported_offline = is_offline; };
  m.gamtd = [](const std::vector<std::string>&) {};
  // the initial-data file is asked for after 666 ms
  initial_data_timer_ = host_.setTimeout(666, [this] { loadInitialData(); });
}

void App::showAd() {
  if (!has_ads) return;
  ads_.showBanner();
  if (ads_.interstitialReady()) ads_.showInterstitial(host_.nowMs());
}

void App::loadInitialData() {
  if (main_) main_->loadInitialData();
}

void App::drawLoadScreen(gpu::Container& into, int stageW, int stageH) {
  // the picture lives as long as the image showing it: the game never needs it again
  float enlarge = 1;
  std::shared_ptr<gpu::Texture> pic = loadScreenPicture(host_.cacheDir(), stageW, stageH, enlarge);
  auto img = std::make_unique<gpu::Image>(gpu::SubTexture(pic));
  float s = std::min(float(stageW) / pic->width(), float(stageH) / pic->height());
  img->setScale(std::min(enlarge, s));
  img->alignPivotCenter();
  // 6. centred on the full-screen size
  img->setPosition(host_.fullScreenWidth() / 2.0f, host_.fullScreenHeight() / 2.0f);
  into.addChild(std::move(img));
}

void App::frame(int stageW, int stageH) {
  if (!scene_.rootExists()) return;
  if (!ad_layer_) {
    // Adverts sit above the whole game, in stage pixels.
    auto layer = std::make_unique<gpu::Container>();
    layer->name = "ad_layer";
    ad_layer_ = scene_.root()->addChild(std::move(layer));
  }
  // keep the ad layer on top and in stage pixels whatever the root's scale
  Main* m = main_.get();
  if (m && m->force_game_scale > 0) ad_layer_->setScale(float(m->force_game_scale));
  ads_.frame(host_.nowMs(), *ad_layer_, stageW, stageH);
}

}  // namespace wrendal

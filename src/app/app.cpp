#include "app/app.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "host/log.h"
#include "shell/main.h"

namespace wrendal {

namespace {
// The advertising network's publisher identifier is a build setting; WRENDAL_AD_PUBLISHER overrides it.
std::string publisherId() {
  const char* env = std::getenv("WRENDAL_AD_PUBLISHER");
  return env ? env : "0000000000000000000000000000wren";
}
}  // namespace

App::App(host::Host& host, gpu::Scene& scene, const Options& options)
    : host_(host), scene_(scene), options_(options), ads_(options.ads == "demo") {}

App::~App() = default;

std::string App::deviceOS() const {
  std::string v = host_.versionString();
  if (v.rfind("AND", 0) == 0) return "android";
  if (v.rfind("IOS", 0) == 0) return "ios";
  return "desktop";
}

void App::startUp() {
  // 1. fonts are loaded by path when the texture pass first needs them
  // 2.
  ads_.start(publisherId());
  // 3. the load screen shows over black until the scene's root exists (the run loop draws it)
  loadscreen_shown = true;
  // 4.
  final_build = !options_.debugSheets;
  is_android = deviceOS() == "android";
  is_kindle = false;
  has_ads = true;
  // 5.
  main_ = std::make_unique<Main>(host_, this, has_ads, is_android, is_kindle, final_build, scene_);
  Main& m = *main_;
  m.web_host_url = options_.webHost;
  m.ping_port = options_.pingPort;
  // 7.
  m.ready = [this] { loadscreen_shown = false; };
  // 8. each completed video fetches the next one, then tells the game
  ads_.fetchRewardedVideo();
  ads_.onRewardedVideoComplete = [this] {
    ads_.fetchRewardedVideo();
    if (main_) main_->rewardedVideoAdShown();
  };
  // 9.
  m.external_oef = [] {};
  m.showAd = [this] { showAd(); };
  m.hideBannerAd = [this] { hideBannerAd(); };
  m.checkRewardedVideoAd = [this] { main_->isGotRewardedVideoAd = isRewardedVideoAdAvailable(); };
  m.showRewardedVideoAd = [this] { showRewardedVideoAd(); };
  m.reportScore = [this](bool is_offline, double) { reported_offline = is_offline; };
  m.gamtd = [](const std::vector<std::string>&) {};
  // 10.
  host_.setTimeout(666, [this] { loadInitialData(); });
}

void App::showAd() {
  if (!has_ads) return;
  ads_.showBanner();
  if (ads_.interstitialReady()) ads_.showInterstitial(host_.nowMs());
}

void App::loadInitialData() {
  if (main_) main_->loadInitialData();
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

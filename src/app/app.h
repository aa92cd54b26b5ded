#pragma once
// App: the object the host creates at launch. It owns what talks to the platform (fonts, the
// advertising stand-in, the load screen, the device kind), creates the one Main and fills its hooks.
#include <memory>
#include <string>

#include "app/ads.h"
#include "app/options.h"
#include "gpu/scene.h"
#include "host/host.h"

namespace wrendal {

class Main;

class App {
 public:
  App(host::Host& host, gpu::Scene& scene, const Options& options);
  ~App();

  // The start-up sequence; runs once, on the host's first frame.
  void startUp();
  // Once per frame after the game's frame: the advertising cards.
  void frame(int stageW, int stageH);

  std::string deviceOS() const;
  bool isRewardedVideoAdAvailable() const { return ads_.rewardedVideoReady(); }
  void showAd();
  void showBannerAd() { ads_.showBanner(); }
  void hideBannerAd() { ads_.hideBanner(); }
  void showRewardedVideoAd() { ads_.showRewardedVideo(host_.nowMs()); }
  void loadInitialData();
  // The load screen: our picture, centred on the full screen, over black.
  void drawLoadScreen(gpu::Container& into, int stageW, int stageH);

  Main* main() { return main_.get(); }
  AdService& ads() { return ads_; }
  bool loadScreenShown() const { return loadscreen_shown; }
  bool lastReportedOffline() const { return reported_offline; }

  bool final_build = true;
  bool is_android = false;
  bool is_kindle = false;
  bool has_ads = true;

 private:
  host::Host& host_;
  gpu::Scene& scene_;
  Options options_;
  AdService ads_;
  std::unique_ptr<Main> main_;
  gpu::Container* ad_layer_ = nullptr;
  bool loadscreen_shown = false;
  int initial_data_timer_ = 0;
  bool reported_offline = false;
};

std::shared_ptr<gpu::Texture> makeLoadScreenPicture(int w, int h);

// Parses the command line, opens the host and runs the game until it quits. Returns the exit code.
int runApp(int argc, char** argv);

}  // namespace wrendal

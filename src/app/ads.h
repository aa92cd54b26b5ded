#pragma once
// Our stand-in for the advertising service. With `none` no advert is ever ready. With `demo` an
// interstitial, a bottom banner and rewarded videos are "shown" as plain cards drawn by us, and a
// rewarded video completes after a few seconds, so the flows that depend on adverts can be tried.
#include <functional>
#include <memory>
#include <string>

#include "gpu/display.h"

namespace host {
class Bitmap;
}

namespace wrendal {

// The picture of a demo advert: our own card with the game's snake, its name and `line`. The banner
// is 640 × 100 (shown at half size), the full-screen card larger.
host::Bitmap makeAdCard(int w, int h, const std::string& line);

class AdService {
 public:
  explicit AdService(bool demo) : demo_(demo) {}

  void start(const std::string& publisherId);
  bool started() const { return started_; }

  bool interstitialReady() const { return demo_ && started_; }
  void showInterstitial(double nowMs);
  void showBanner();
  void hideBanner();
  bool bannerShown() const { return banner_; }

  void fetchRewardedVideo();
  bool rewardedVideoReady() const { return demo_ && started_ && rewardedLoaded_; }
  void showRewardedVideo(double nowMs);
  // Called each time a rewarded video has been watched to its end.
  std::function<void()> onRewardedVideoComplete;

  // True while a full-screen card covers the game (touches go to the card then).
  bool fullScreenCardShown() const { return cardKind_ != Card::None; }
  // A tap on a full-screen card: an interstitial closes; a video plays on to its end.
  void tap();

  // Advances the cards and draws them into `overlay` (stage pixels, w × h).
  void frame(double nowMs, gpu::Container& overlay, int w, int h);

  static constexpr double kInterstitialMs = 2500;
  static constexpr double kRewardedVideoMs = 3000;

 private:
  enum class Card { None, Interstitial, RewardedVideo };
  void ensurePictures();

  bool demo_;
  bool started_ = false;
  bool banner_ = false;
  bool rewardedLoaded_ = false;
  Card cardKind_ = Card::None;
  double cardStart_ = 0;
  double cardLength_ = 0;
  bool cardTapped_ = false;
  std::shared_ptr<gpu::Texture> cardTex_, bannerTex_, barTex_;
  gpu::Image* cardImg_ = nullptr;
  gpu::Image* bannerImg_ = nullptr;
  gpu::Image* barImg_ = nullptr;
};

}  // namespace wrendal

#pragma once
// The play-offline dialog: before an offline game, when a rewarded video is ready, the player may
// start small, start big after watching the video, or start small and not be asked again.
#include "gpu/display.h"

namespace wrendal {

class Main;

class PlayOffline : public gpu::Container {
 public:
  // Also takes Main's rewardedVideoAdShown hook: a watched video starts the big game.
  explicit PlayOffline(Main& main);

  Main& main;

  // The three buttons and the caption; the background goes in first.
  void addItems();
  void layout();  // resize: positions relative to the screen centre
};

}  // namespace wrendal

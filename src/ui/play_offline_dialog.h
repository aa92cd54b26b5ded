#pragma once
// The play-offline dialog: before an offline game, when a rewarded video is ready, the player may
// start small, start big after watching the video, or start small and not be asked again.
#include "gpu/display.h"

namespace wrendal {

class Menus;

class PlayOffline : public gpu::Container {
 public:
  explicit PlayOffline(Menus& menus);

  Menus& menus;

  // The three buttons and the caption; the background goes in first.
  void addItems();
  void layout();  // resize: positions relative to the screen centre
  void videoWatched();  // a rewarded video ran to its end: the big start
};

}  // namespace wrendal

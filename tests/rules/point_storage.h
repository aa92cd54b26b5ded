#pragma once
// The two kinds of body-point storage the shared rules run over: owned records that can be dying
// at the tail (the client's) and bare positions kept by value (the server's), in a snake record
// with the fields the rules read.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

#include "rules/body_points.h"

namespace rules::test {

struct LivePoint {
  double xx = 0, yy = 0;
  bool dying = false;
};
struct BarePoint {
  double xx = 0, yy = 0;
};

template <class Points>
struct TestSnake {
  double xx = 0, yy = 0, sc = 1, lsz = 29;
  int sct = 0;
  double fam = 0;
  bool hlt = true, dead = false;
  double ltipx = 0, ltipy = 0;
  bool accelerating = false;
  double last_poop_tm = 0;
  Points pts;
  BodyBox body_box;
  int refreshes = 0;  // size refreshes asked for
};

using ClientSnake = TestSnake<std::vector<std::unique_ptr<LivePoint>>>;
using ServerSnake = TestSnake<std::deque<BarePoint>>;
using Storages = ::testing::Types<ClientSnake, ServerSnake>;

template <class S>
inline constexpr bool knowsDying = std::is_same_v<S, ClientSnake>;

inline void addPoint(ClientSnake& s, double x, double y, bool dying) {
  s.pts.push_back(std::make_unique<LivePoint>(LivePoint{x, y, dying}));
}
inline void addPoint(ServerSnake& s, double x, double y, bool) { s.pts.push_back({x, y}); }

}  // namespace rules::test

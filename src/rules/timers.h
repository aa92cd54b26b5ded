#pragma once
// The timed rules of an arena, run by the offline game and the game server alike: how often each
// pass comes round, in wall-clock milliseconds, and the one way a pass takes its turn.

namespace rules {

inline constexpr double far_removal_ms = 1500;     // computer snakes far from every player go
inline constexpr double food_pass_ms = 100;        // far food goes, snakes eat, boosting is paid
inline constexpr double bot_creation_ms = 800;     // a new computer snake may be made
inline constexpr double boost_charge_ms = 150;     // a boosting snake pays for its boost
inline constexpr double avoidance_swap_ms = 2000;  // a computer snake with a clear way changes sides
inline constexpr double leaderboard_ms = 1800;     // the offline leaderboard drifts

// Whether more than `period` has gone by since `last`.
inline bool turnDue(double last, double now, double period) { return now - last > period; }

// A due pass takes its turn: `last` becomes now. Returns whether it was due.
inline bool takeTurn(double& last, double now, double period) {
  if (!turnDue(last, now, period)) return false;
  last = now;
  return true;
}

}  // namespace rules

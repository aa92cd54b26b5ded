#pragma once
// The lengths the day's players ended their games at, and from them how long a snake must be to
// become today's longest: longer than the record so far, and at least as long as half of today's
// games ended (the median), but never below kFloor, so that a snake that died on arrival at the
// start of the day does not take the title. A new record is thereby within reach of an ordinary
// game on a quiet day, and a busy day asks for what its players actually manage.
#include <algorithm>
#include <vector>

namespace server {

class DayScores {
 public:
  static constexpr int kFloor = 100;  // about eight body parts: a snake that has eaten a while
  static constexpr size_t kKept = 4096;

  int threshold() const {
    if (scores_.empty()) return kFloor;
    std::vector<int> v = scores_;
    auto mid = v.begin() + long(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return std::max(kFloor, *mid);
  }

  // Whether a game ending at score takes today's title from a record of recordScore.
  bool qualifies(int score, int recordScore) const { return score > recordScore && score >= threshold(); }

  void note(int score) {
    if (scores_.size() >= kKept) {
      // a busy day: keep every other game, which keeps the spread of lengths the same
      for (size_t i = 0; i < scores_.size() / 2; ++i) scores_[i] = scores_[2 * i + 1];
      scores_.resize(scores_.size() / 2);
    }
    scores_.push_back(score);
  }

  size_t games() const { return scores_.size(); }

 private:
  std::vector<int> scores_;
};

}  // namespace server

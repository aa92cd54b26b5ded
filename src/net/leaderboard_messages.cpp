// The scoreboard and the end of an online game: the leaderboard with our rank, today's longest
// snake with its owner's message, our own death (or the day's victory), and the loop-detection
// diagnostics that only go to the log. The two panels are drawn here, once per message.
//
//   onLeaderboardMessage    "l"
//   onTodaysLongestMessage  "m"
//   onDeathMessage          "v": 0 death, 1 the day's longest (a message may follow), 2 message stored
//   onLoopMessage           "z"
#include <cmath>
#include <string>

#include "base/log.h"
#include "net/text_units.h"
#include "proto/wire.h"
#include "shell/main.h"

namespace wrendal {

namespace {

// Our own row when we have no name.
const char* youText(const std::string& lang) {
  if (lang == "de") return "(Du!)";
  if (lang == "es") return "(Tu!)";
  if (lang == "fr") return "(Toi!)";
  if (lang == "pt") return "(Voce!)";
  return "";
}

}  // namespace

void Main::onLeaderboardMessage(const uint8_t* f, size_t n) {
  using namespace proto;
  if (shortMessage(f, n, 8)) return;
  // a fresh panel, the own rank and the player count
  if (highscore_batch) highscore_batch->clear();
  wumsts = true;
  const int ownRow = f[3];
  rank = int(readU16(f + 4));
  snake_count = int(readU16(f + 6));
  leaderboard_rows.clear();
  // rows to the end of the frame; a row cut short ends the list
  size_t p = 8;
  for (int i = 1; p + 7 <= n; ++i) {
    const int sct = int(readU16(f + p));
    const double fam = frac24(f + p + 2);
    const int cv = f[p + 5] % palette_size;
    const size_t L = f[p + 6];
    if (p + 7 + L > n) break;
    std::string name = textOfBytes(f + p + 7, L);
    p += 7 + L;
    const bool own = i == ownRow;
    double alpha;
    if (own) {
      alpha = 1;
      name = my_nick.empty() ? std::string(youText(lang)) : my_nick;
    } else {
      const double k = 1 - i / 10.0;
      alpha = 0.9 * (0.2 + 0.8 * k * k);
      if (!gdnm(name)) name.clear();
    }
    const int colour = rrs[size_t(cv)] << 16 | ggs[size_t(cv)] << 8 | bbs[size_t(cv)];
    const int score = lengthScore(sct, fam);
    const double y = 5 + 14 * (i - 1);
    drawText("#" + std::to_string(i), highscore_batch, -28, y,
             {.size = 11, .colour = uint32_t(colour), .alpha = alpha});
    drawText(name, highscore_batch, 0, y,
             {.size = 11, .colour = uint32_t(colour), .alpha = alpha, .maxWidth = 125});
    drawText(std::to_string(score), highscore_batch, 173, y,
             {.size = 11, .colour = uint32_t(colour), .alpha = alpha, .align = TextAlign::right});
    leaderboard_rows.push_back({i, name, score, alpha, colour, own});
  }
}

void Main::onTodaysLongestMessage(const uint8_t* f, size_t n) {
  using namespace proto;
  if (shortMessage(f, n, 10)) return;
  const size_t L = f[9];
  if (shortMessage(f, n, 10 + L)) return;
  const int score = lengthScore(int(std::min<uint32_t>(readU24(f + 3), 0x7FFFFFFF)), frac24(f + 6));
  std::string name = textOfBytes(f + 10, L);
  std::string message = textOfBytes(f + 10 + L, n - 10 - L);
  if (!gdnm(name)) name.clear();
  if (!gdnm(message)) message.clear();
  if (victor_batch) victor_batch->clear();
  victor_lines.clear();
  if (score <= 0) return;
  const std::string length = "with a length of " + std::to_string(score);
  double y = 10;
  if (!message.empty()) {
    victor_lines.push_back("\"" + message + "\"");
    const TextExtent e = drawText(victor_lines.back(), victor_batch, 10, y,
                                  {.colour = 0xFFFFFF, .alpha = 0.75, .maxWidth = 230, .wrap = true});
    y += e.h + 8;
  }
  auto line = [&](const std::string& text, double maxWidth = 240) {
    victor_lines.push_back(text);
    const TextStyle style{.size = 11, .colour = 0xFFFFFF, .alpha = 0.35, .maxWidth = maxWidth, .wrap = true};
    y += drawText(text, victor_batch, 13, y, style).h;
  };
  if (!name.empty() && !message.empty()) {
    line("- " + name + ", today's longest");
    line(length);
  } else if (!name.empty()) {
    line("Today's longest was " + name);
    line(length);
  } else if (!message.empty()) {
    line("- today's longest", 200);
    line(length);
  } else {
    line("Today's longest: " + std::to_string(score));
  }
}

void Main::onDeathMessage(const uint8_t* f, size_t n) {
  if (shortMessage(f, n, 4)) return;
  const int value = f[3];
  if (value == 2) {
    // the server has stored the victory message: fade its field out, the menu back in
    want_close_socket = true;
    want_victory_message = false;
    want_hide_victory = 1;
    hvfr = 0;
    disableBtn(savemsgbtn);
    return;
  }
  // the final length
  final_score = snake ? lengthScore(snake->sct, snake->fam) : 0;
  const long long score = (long long)final_score;
  // the two death texts, with the best length kept
  std::string first = "Your final length was " + std::to_string(score) + "!";
  std::string second;
  long long best = 0;
  if (storedNumber("best_score", best) && score <= best) {
    second = "Your best length ever was " + std::to_string(best);
  } else {
    setSo("best_score", std::to_string(score));
    second = "That is your best score so far!";
  }
  // the ending set-up; the day's champion is asked for a message first
  dead_mtm = stg.nowMs();
  if (dead_mtm == -1) dead_mtm = -2;
  want_ad = true;
  showDeathScreen(first, second, value == 1);
}

void Main::onLoopMessage(const uint8_t* f, size_t n) {
  using proto::readU16;
  using proto::readU32;
  if (shortMessage(f, n, 19)) return;
  base::logf(" ");
  base::logf("chances we are a loopbot: %u", readU32(f + 3));
  base::logf(" width: %u", readU32(f + 7));
  base::logf("height: %u", readU32(f + 11));
  base::logf("   csd: %u", readU16(f + 15));
  base::logf("  vang: %u", readU16(f + 17));
  base::logf("   sct: %d", snake ? snake->sct : 0);
  base::logf(" ");
}

}  // namespace wrendal

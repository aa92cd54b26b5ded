// The scoreboard and the end of an online game: the leaderboard with our rank, today's longest
// snake with its owner's message, our own death (or the day's victory), and the loop-detection
// diagnostics that only go to the log. The leaderboard becomes rows the HUD draws; today's
// longest panel is drawn here, once per message.
//
//   onLeaderboardMessage    "l"
//   onTodaysLongestMessage  "m"
//   onDeathMessage          "v": 0 death, 1 the day's longest (a message may follow), 2 message stored
//   onLoopMessage           "z"
#include <cmath>
#include <string>

#include "base/log.h"
#include "net/text_units.h"
#include "proto/text_clean.h"
#include "shell/main.h"

namespace wrendal {

namespace {

// Our own row when we have no name.
const char* youText(const std::string& lang) {
  if (lang == "en") return "(You!)";
  if (lang == "de") return "(Du!)";
  if (lang == "es") return "(Tu!)";
  if (lang == "fr") return "(Toi!)";
  if (lang == "pt") return "(Voce!)";
  return "";
}

}  // namespace

void Main::onLeaderboardMessage(const uint8_t* f, size_t n) {
  proto::LeaderboardMessage& m = net.in_board;
  if (!decodeInbound(f, n, m)) return;
  wumsts = true;
  rank = m.rank;
  snake_count = m.count;
  leaderboard_rows.clear();
  for (size_t k = 0; k < m.rows.size(); ++k) {
    const proto::LeaderRowMessage& r = m.rows[k];
    const int place = int(k) + 1;
    const bool own = place == m.ownRow;
    std::string name = proto::cleanText(textOfBytes(r.name));
    if (own)
      name = my_nick.empty() ? std::string(youText(lang)) : my_nick;
    else if (!gdnm(name))
      name.clear();
    leaderboard_rows.push_back(leaderboardRow(place, name, lengthScore(r.sct, r.fam), r.colour % palette_size, own));
  }
  leaderboard_changed = true;
}

void Main::onTodaysLongestMessage(const uint8_t* f, size_t n) {
  proto::TodaysLongestMessage m;
  if (!decodeInbound(f, n, m)) return;
  const int score = lengthScore(int(std::min<uint32_t>(m.sct, 0x7FFFFFFF)), m.fam);
  std::string name = proto::cleanText(textOfBytes(m.name));
  std::string message = proto::cleanText(textOfBytes(m.message));
  if (!gdnm(name)) name.clear();
  if (!gdnm(message)) message.clear();
  if (victor_batch) victor_batch->clear();
  net.victor_lines.clear();
  if (score <= 0) return;
  const std::string length = "with a length of " + std::to_string(score);
  double y = 10;
  if (!message.empty()) {
    net.victor_lines.push_back("\"" + message + "\"");
    const TextExtent e = drawText(net.victor_lines.back(), victor_batch, 10, y,
                                  {.colour = 0xFFFFFF, .alpha = 0.75, .maxWidth = 230, .wrap = true});
    y += e.h + 8;
  }
  auto line = [&](const std::string& text, double maxWidth = 240) {
    net.victor_lines.push_back(text);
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
  proto::DeathMessage m;
  if (!decodeInbound(f, n, m)) return;
  const int value = m.value;
  if (value == 2) {
    // the server has stored the victory message: fade its field out, the menu back in
    want_close_socket = true;
    menus.victoryMessageDone();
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
  proto::LoopMessage m;
  if (!decodeInbound(f, n, m)) return;
  base::logf(" ");
  base::logf("chances we are a loopbot: %u", m.chances);
  base::logf(" width: %u", m.width);
  base::logf("height: %u", m.height);
  base::logf("   csd: %u", m.csd);
  base::logf("  vang: %u", m.vang);
  base::logf("   sct: %d", snake ? snake->sct : 0);
  base::logf(" ");
}

}  // namespace wrendal

// The scoreboard and the end of an online game: the leaderboard with our rank, today's longest
// snake with its owner's message, our own death (or the day's victory), and the loop-detection
// diagnostics that only go to the log. The leaderboard becomes rows the HUD draws; today's
// longest becomes the panel's lines, drawn once per message.
//
//   onLeaderboardMessage    "l"
//   onTodaysLongestMessage  "m"
//   onDeathMessage          "v": 0 death, 1 the day's longest (a message may follow), 2 message stored
//   onLoopMessage           "z"
#include <cmath>
#include <string>

#include "base/log.h"
#include "filter/filter_state.h"
#include "net/net_client.h"
#include "net/net_events.h"
#include "net/text_units.h"
#include "proto/text_clean.h"
#include "world/world.h"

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

void NetClient::onLeaderboardMessage(const uint8_t* f, size_t n) {
  proto::LeaderboardMessage& m = in_board;
  if (!decodeInbound(f, n, m)) return;
  World& w = world_;
  w.wumsts = true;
  w.rank = m.rank;
  w.snake_count = m.count;
  w.leaderboard_rows.clear();
  const std::string lang = events_.language();
  for (size_t k = 0; k < m.rows.size(); ++k) {
    const proto::LeaderRowMessage& r = m.rows[k];
    const int place = int(k) + 1;
    const bool own = place == m.ownRow;
    std::string name = proto::cleanText(textOfBytes(r.name));
    if (own)
      name = w.my_nick.empty() ? std::string(youText(lang)) : w.my_nick;
    else if (!filter_.gdnm(name))
      name.clear();
    w.leaderboard_rows.push_back(
        w.leaderboardRow(place, name, w.lengthScore(r.sct, r.fam), r.colour % World::palette_size, own));
  }
  w.leaderboard_changed = true;
}

void NetClient::onTodaysLongestMessage(const uint8_t* f, size_t n) {
  proto::TodaysLongestMessage m;
  if (!decodeInbound(f, n, m)) return;
  const int score = world_.lengthScore(int(std::min<uint32_t>(m.sct, 0x7FFFFFFF)), m.fam);
  std::string name = proto::cleanText(textOfBytes(m.name));
  std::string message = proto::cleanText(textOfBytes(m.message));
  if (!filter_.gdnm(name)) name.clear();
  if (!filter_.gdnm(message)) message.clear();
  std::vector<TodaysLongestLine> panel;
  if (score > 0) {
    const std::string length = "with a length of " + std::to_string(score);
    if (!message.empty()) panel.push_back({"\"" + message + "\"", true});
    auto line = [&](const std::string& text, double max_width = 240) { panel.push_back({text, false, max_width}); };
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
  victor_lines.clear();
  for (const TodaysLongestLine& l : panel) victor_lines.push_back(l.text);
  events_.todaysLongestChanged(panel);
}

void NetClient::onDeathMessage(const uint8_t* f, size_t n) {
  proto::DeathMessage m;
  if (!decodeInbound(f, n, m)) return;
  const int value = m.value;
  if (value == 2) {
    // the server has stored the victory message: its field fades out, the menu back in
    want_close_socket = true;
    events_.victoryMessageStored();
    return;
  }
  // the final length; the ending (and, for the day's champion, the message field) follows
  const Snake* own = world_.snake.get();
  events_.ownSnakeDied(own ? world_.lengthScore(own->sct, own->fam) : 0, value == 1);
}

void NetClient::onLoopMessage(const uint8_t* f, size_t n) {
  proto::LoopMessage m;
  if (!decodeInbound(f, n, m)) return;
  base::logf(" ");
  base::logf("chances we are a loopbot: %u", m.chances);
  base::logf(" width: %u", m.width);
  base::logf("height: %u", m.height);
  base::logf("   csd: %u", m.csd);
  base::logf("  vang: %u", m.vang);
  base::logf("   sct: %d", world_.snake ? world_.snake->sct : 0);
  base::logf(" ");
}

}  // namespace wrendal

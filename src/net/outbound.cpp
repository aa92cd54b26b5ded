// What we send the server while playing: the wanted heading, the boost state, a ping, and once
// per game at most a victory message. Headings and boosts are rate-limited and sent only when
// they change; at most one ping is out at a time, and its pong ends the lag slow-down.
//
//   sendSteeringAndBoost  every online frame with an own snake: Input's heading and boost wish
//   headingSendDue        the heading's rate limit
//   sendHeading           a heading, quantised, when it differs from the last one sent
//   sendBoostWish         the boost wish, when it changed
//   sendPingIfDue         every connected frame outside the skin chooser
//   onPong                "p"
//   sendVictoryMessage    the Save Message button
#include <cmath>

#include "net/mode4_socket.h"
#include "net/text_units.h"
#include "proto/messages.h"
#include "shell/main.h"
#include "world/entities.h"

namespace wrendal {

namespace {

constexpr size_t kMaxVictoryUnits = 140;

}  // namespace

void Main::sendSteeringAndBoost() {
  if (choosing_skin || single_player || !snake) return;
  if (headingSendDue(input.steeringMoved())) {
    const Steering s = input.takeSteering(inputContext(), stage());
    eyesFollow(s);
    sendHeading(s.heading);
  }
  sendBoostWish(input.snake_wmd);
}

bool Main::headingSendDue(bool steering_moved) {
  // a move waits out the rest of the 100 ms, so it is never lost
  if (steering_moved) want_e = true;
  if (!want_e || currentTime - last_e_mtm <= 100) return false;
  want_e = false;
  last_e_mtm = currentTime;
  return true;
}

void Main::sendHeading(double heading) {
  const int sang = int(proto::quantiseHeading(heading, protocol_version));
  if (sang == lsang) return;
  lsang = sang;
  sendGameBytes(proto::encode(proto::HeadingMessage{uint32_t(sang)}, protocol_version));
}

void Main::sendBoostWish(bool wanted) {
  if (snake_md == wanted || currentTime - last_accel_mtm <= 150) return;
  snake_md = wanted;
  last_accel_mtm = currentTime;
  sendGameBytes(proto::encode(proto::BoostMessage{snake_md}, protocol_version));
}

void Main::sendPingIfDue() {
  if (choosing_skin || !connected || wfpr || currentTime - last_ping_mtm <= 300) return;
  last_ping_mtm = currentTime;
  wfpr = true;
  sendGameBytes(proto::encode(proto::PingMessage{}, protocol_version));
}

void Main::onPong() {
  wfpr = false;
  if (lagging) {
    etm *= lag_mult;
    lagging = false;
  }
}

void Main::sendVictoryMessage(const std::string& text) {
  if (!ws) return;
  std::u16string units = utf16Units(text);
  if (units.size() > kMaxVictoryUnits) units.resize(kMaxVictoryUnits);
  std::vector<uint8_t> body = lowBytes(units);
  const proto::VictoryMessage m{std::string(body.begin(), body.end())};
  ws->sendBytes(proto::encode(m, protocol_version));
}

}  // namespace wrendal

// What we send the server while playing: the wanted heading, the boost state, a ping, and once
// per game at most a victory message. Headings and boosts are rate-limited and sent only when
// they change; at most one ping is out at a time, and its pong ends the lag slow-down.
//
//   NetClient::sendGameBytes       every message, framed, while a connection exists
//   NetClient::headingSendDue      the heading's rate limit
//   NetClient::sendHeading         a heading, quantised, when it differs from the last one sent
//   NetClient::sendBoostWish       the boost wish, when it changed
//   NetClient::sendVictoryMessage  the Save Message button
//   NetClient::sendPingIfDue       every connected frame outside the skin chooser (the frame's lag)
//   NetClient::onPong              "p"
#include <cmath>

#include "net/mode4_socket.h"
#include "net/net_client.h"
#include "net/text_units.h"
#include "proto/messages.h"
#include "world/world.h"

namespace wrendal {

namespace {

constexpr size_t kMaxVictoryUnits = 140;

}  // namespace

void NetClient::sendGameBytes(const std::vector<uint8_t>& payload) {
  if (ws) ws->sendBytes(payload);
}

bool NetClient::headingSendDue(bool steering_moved, double now_ms) {
  if (steering_moved) want_e = true;
  if (!want_e || now_ms - last_e_mtm <= 100) return false;
  want_e = false;
  last_e_mtm = now_ms;
  return true;
}

void NetClient::sendHeading(double heading, int protocol_version) {
  const int sang = int(proto::quantiseHeading(heading, protocol_version));
  if (sang == lsang) return;
  lsang = sang;
  sendGameBytes(proto::encode(proto::HeadingMessage{uint32_t(sang)}, protocol_version));
}

void NetClient::sendBoostWish(bool wanted, double now_ms, int protocol_version) {
  if (snake_md == wanted || now_ms - last_accel_mtm <= 150) return;
  snake_md = wanted;
  last_accel_mtm = now_ms;
  sendGameBytes(proto::encode(proto::BoostMessage{snake_md}, protocol_version));
}

void NetClient::sendVictoryMessage(const std::string& text, int protocol_version) {
  if (!ws) return;
  std::u16string units = utf16Units(text);
  if (units.size() > kMaxVictoryUnits) units.resize(kMaxVictoryUnits);
  std::vector<uint8_t> body = lowBytes(units);
  const proto::VictoryMessage m{std::string(body.begin(), body.end())};
  ws->sendBytes(proto::encode(m, protocol_version));
}

void NetClient::sendPingIfDue(double now_ms, bool choosing_skin) {
  if (choosing_skin || !connected || wfpr || now_ms - last_ping_mtm <= 300) return;
  last_ping_mtm = now_ms;
  wfpr = true;
  sendGameBytes(proto::encode(proto::PingMessage{}, world_.protocol_version));
}

void NetClient::onPong() {
  wfpr = false;
  if (lagging) {
    etm *= lag_mult;
    lagging = false;
  }
}

}  // namespace wrendal

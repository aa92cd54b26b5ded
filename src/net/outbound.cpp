// What we send the server while playing: the wanted heading, the boost state, a ping, and once
// per game at most a victory message. Headings and boosts are rate-limited and sent only when
// they change; at most one ping is out at a time, and its pong ends the lag slow-down.
//
//   sendSteeringAndBoost  every online frame with an own snake
//   sendPingIfDue         every connected frame outside the skin chooser
//   onPong                "p"
//   sendVictoryMessage    the Save Message button
#include <cmath>

#include "net/mode4_socket.h"
#include "net/text_units.h"
#include "proto/wire.h"
#include "shell/main.h"

namespace wrendal {

namespace {

// From protocol 5 on, a one-byte frame is a heading (0 to 250) or one of these.
constexpr uint8_t kPing5 = 251, kBoostOn5 = 253, kBoostOff5 = 254, kVictory5 = 255;
constexpr int kHeadingSteps5 = 251;
constexpr size_t kMaxVictoryUnits = 140;

}  // namespace

void Main::sendSteeringAndBoost() {
  if (choosing_skin || single_player || !snake) return;
  // heading: at most every 100 ms, only after the steering point moved, only when it changed
  if (steeringMoved()) want_e = true;
  if (want_e && currentTime - last_e_mtm > 100) {
    want_e = false;
    last_e_mtm = currentTime;
    lsxm = xm;
    lsym = ym;
    const double a = steeringHeading();  // in [0, 2pi)
    if (protocol_version >= 5) {
      sang = std::min(kHeadingSteps5 - 1, int(std::floor(kHeadingSteps5 * a / pi2)));
      if (sang != lsang) {
        lsang = sang;
        sendGameBytes({uint8_t(sang)});
      }
    } else {
      sang = std::min(16777215, int(std::floor(16777215 * a / pi2)));
      if (sang != lsang) {
        lsang = sang;
        proto::WireWriter w;
        w.u8('e').u24(uint32_t(sang));
        sendGameBytes(w.bytes);
      }
    }
  }
  // boost: a change waits until 150 ms after the last send
  if (snake_md != snake_wmd && currentTime - last_accel_mtm > 150) {
    snake_md = snake_wmd;
    last_accel_mtm = currentTime;
    if (protocol_version >= 5)
      sendGameBytes({snake_md ? kBoostOn5 : kBoostOff5});
    else
      sendGameBytes({uint8_t('m'), uint8_t(snake_md ? 1 : 0)});
  }
}

void Main::sendPingIfDue() {
  if (choosing_skin || !connected || wfpr || currentTime - last_ping_mtm <= 300) return;
  last_ping_mtm = currentTime;
  wfpr = true;
  sendGameBytes({protocol_version >= 5 ? kPing5 : uint8_t('p')});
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
  std::vector<uint8_t> p;
  if (protocol_version >= 5) p.push_back(kVictory5);
  p.push_back('v');
  std::vector<uint8_t> body = lowBytes(units);
  p.insert(p.end(), body.begin(), body.end());
  ws->sendBytes(p);
}

}  // namespace wrendal

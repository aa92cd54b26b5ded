#pragma once
// NetClient: the game connection and what travels on it, the server lists and the web host's
// downloads. It owns the state below.
//
// The outbound messages are its own operations: they read only what they are handed (the
// heading, the boost wish, the frame's clock, the protocol level) and change the send state below
// and the socket. The inbound handlers, the connect and the downloads still run as operations of
// the game that holds it, which applies what arrives to the world.
#include <cstdint>
#include <string>
#include <vector>

#include "net/net_state.h"

namespace wrendal {

class NetClient : public NetState {
 public:
  // Bytes for the server, framed; dropped while there is no connection.
  void sendGameBytes(const std::vector<uint8_t>& payload);

  // The heading's rate limit (want_e, last_e_mtm): at most every 100 ms, and only once the
  // steering moved. A move waits out the rest of the 100 ms, so it is never lost.
  bool headingSendDue(bool steering_moved, double now_ms);
  // A heading in [0, 2pi), quantised for the protocol; sent only when it differs from the last
  // one sent (lsang).
  void sendHeading(double heading, int protocol_version);
  // The boost wish; a change waits until 150 ms after the last send (snake_md, last_accel_mtm).
  void sendBoostWish(bool wanted, double now_ms, int protocol_version);
  // The day's champion's message, cut to 140 UTF-16 units; nothing without a connection.
  void sendVictoryMessage(const std::string& text, int protocol_version);
};

}  // namespace wrendal

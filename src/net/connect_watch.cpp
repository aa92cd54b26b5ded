// Never stuck: the player always gets the menu back. A connect that brings no game within
// kGiveUpMs ends with a short message, Esc or Cancel ends it at once, a game server that goes
// quiet mid-game counts as gone, and a missing server list is fetched again while the player waits.
//
//   stepConnectWatch        the frame loop's checks: give up, silence, list refetch
//   cancelConnect           Esc or Cancel: the attempt ends, the menu is usable again
//   giveUpConnect           the same, with the reason shown under the play buttons
//   refetchServerListIfDue  one server list request at a time, backing off after failures
#include <algorithm>

#include "base/log.h"
#include "net/net_client.h"
#include "net/net_events.h"

namespace wrendal {

namespace {

// The retries every 2700 ms go on while the player waits; after this long they stop.
constexpr double kGiveUpMs = 15000;
// A game stream carries many messages a second; this long without one means the server is gone
// even when the socket still looks open.
constexpr double kSilentGameMs = 10000;

const char* const kNoServerAnswered = "No game server answered. Play offline or try again.";
const char* const kNoServerList = "No server list from the game's web host. Play offline or try again.";
const char* const kServerWentSilent = "The game server stopped answering.";

}  // namespace

void NetClient::stepConnectWatch(double now_ms) {
  if (waiting_for_sos && sos.empty()) refetchServerListIfDue(now_ms);
  if (connectUnderWay() && now_ms - connect_began_mtm > kGiveUpMs) {
    base::logf("no game after %.0f ms; back to the menu", now_ms - connect_began_mtm);
    giveUpConnect(sos.empty() ? kNoServerList : kNoServerAnswered);
    return;
  }
  if (connected && cptm > 0 && now_ms - cptm > kSilentGameMs) {
    base::logf("no message from the game server for %.0f ms; the connection is given up", now_ms - cptm);
    connected = false;
    events_.gameDropped(kServerWentSilent);
  }
}

void NetClient::cancelConnect() {
  if (!connectUnderWay()) return;
  base::logf("connect cancelled");
  giveUpConnect("");
}

void NetClient::giveUpConnect(const std::string& why) {
  connecting = false;
  waiting_for_sos = false;
  sos_ready_after_mtm = -1;
  wtfk = false;
  dsba.reset();
  events_.connectAbandoned(why);
}

void NetClient::refetchServerListIfDue(double now_ms) {
  // loadIPfile sets the back-off after each failure; the start-up request counts as in flight
  // from the start.
  if (sos_fetch_in_flight || now_ms < next_sos_fetch_mtm) return;
  base::logf("no server list yet; asking the web host again");
  loadIPfile();
}

}  // namespace wrendal

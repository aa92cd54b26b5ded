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
#include "shell/main.h"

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

void Main::stepConnectWatch() {
  const double now = currentTime;
  if (waiting_for_sos && net.sos.empty()) refetchServerListIfDue();
  if (connectUnderWay() && now - net.connect_began_mtm > kGiveUpMs) {
    base::logf("no game after %.0f ms; back to the menu", now - net.connect_began_mtm);
    giveUpConnect(net.sos.empty() ? kNoServerList : kNoServerAnswered);
    return;
  }
  if (connected && net.cptm > 0 && now - net.cptm > kSilentGameMs) {
    base::logf("no message from the game server for %.0f ms; the connection is given up", now - net.cptm);
    connected = false;
    resetGame();
    menuAfterDrop();
    menus.showNotice(kServerWentSilent);
  }
}

void Main::cancelConnect() {
  if (!connectUnderWay()) return;
  base::logf("connect cancelled");
  giveUpConnect("");
}

void Main::giveUpConnect(const std::string& why) {
  connecting = false;
  waiting_for_sos = false;
  sos_ready_after_mtm = -1;
  net.wtfk = false;
  net.dsba.reset();
  resetGame();
  if (minimap_ii) minimap_ii->visible = false;
  if (myloc_ii) myloc_ii->visible = false;
  // the menu never left the screen: only its buttons and the spinner changed
  jcfr = 0;
  applyPassage(1, 1);
  if (connect_spinner_ii) connect_spinner_ii->visible = false;
  menus.showCancelConnect(false);
  menus.setMenuButtons(true, true);
  menus.setMenuButtonsAlpha(1);
  if (menus.sharebtn.ii) menus.enableBtn(menus.sharebtn);
  menus.showNotice(why);
}

void Main::refetchServerListIfDue() {
  // loadIPfile sets the back-off after each failure; the start-up request counts as in flight
  // from the start.
  if (net.sos_fetch_in_flight || currentTime < net.next_sos_fetch_mtm) return;
  base::logf("no server list yet; asking the web host again");
  loadIPfile();
}

}  // namespace wrendal

// Frame-loop steps whose subsystems have not landed yet. Each one moves to the file of what it
// does when it is built; delete it from here then.
#include "host/log.h"
#include "shell/main.h"

namespace wrendal {

void Main::drawWorld() {}
void Main::drawHud() {}
void Main::connect() {
  // Until online play exists the menu comes straight back.
  host::logf("online play is not available yet");
  connecting = false;
  if (connect_spinner_ii) connect_spinner_ii->visible = false;
  setMenuButtons(true, true);
  enableBtn(sharebtn);
}
void Main::sendVictoryMessage(const std::string&) {}
void Main::markGameServerTainted() {}
void Main::sendPingIfDue() {}
void Main::sendSteeringAndBoost() {}
bool Main::closeGameSocket() { return false; }
void Main::resetNetGameState() {}

}  // namespace wrendal

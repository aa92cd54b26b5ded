// Frame-loop steps whose subsystems have not landed yet. Each one moves to the file of what it
// does when it is built; delete it from here then.
#include "shell/main.h"

namespace wrendal {

void Main::offlineRules() {}
void Main::seedOfflineLeaderboard() {}
void Main::buildMenus() {}
void Main::layoutMenus() {}
void Main::resetGame() {}
void Main::connect() {}
void Main::markGameServerTainted() {}
void Main::sendPingIfDue() {}
void Main::sendSteeringAndBoost() {}
bool Main::closeGameSocket() { return false; }
void Main::stepInterfaceFades() {}
void Main::stepSkinChooserPreview() {}
void Main::stepPressedButtons() {}
void Main::stepTextLimits() {}
void Main::stepVictoryHide() {}
void Main::gameFullyShown() {}
void Main::scaleTextHolders(double, double) {}
void Main::showDeathScreen(const std::string&, const std::string&) {}
void Main::layoutGameMenus() {}
void Main::loadedExtraButton(const host::DecodedPicture&) {}

}  // namespace wrendal

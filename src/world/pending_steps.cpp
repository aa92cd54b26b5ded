// Frame-loop steps whose subsystems have not landed yet. Each one moves to the file of what it
// does when it is built; delete it from here then.
#include "shell/main.h"

namespace wrendal {

void Main::steerOwnSnakeOffline() {}
void Main::offlineRules() {}
void Main::boostRamp() {}
void Main::updateSnakes() {}
void Main::updatePreys() {}
void Main::updateFoods() {}
void Main::updateCamera() {}
void Main::buildTextures() {}
void Main::drawWorld() {}
void Main::drawHud() {}

}  // namespace wrendal

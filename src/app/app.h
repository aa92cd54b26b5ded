#pragma once
// App: the object the host creates at launch. It owns fonts, the advertising stand-in, the load
// screen and the device kind, creates the one Main and fills its hook slots.
#include <memory>
#include <string>

namespace wrendal {

// Parses the command line, opens the host and runs the game until it quits. Returns the exit code.
int runApp(int argc, char** argv);

}  // namespace wrendal

// Temporary until the window host lands.
#include "app/app.h"
namespace wrendal {
int runApp(int, char**) { return 0; }
}

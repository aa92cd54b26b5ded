// Frame-loop steps whose subsystems have not landed yet. Each one moves to the file of what it
// does when it is built; delete it from here then.
#include "host/log.h"
#include "shell/main.h"

namespace wrendal {


}  // namespace wrendal

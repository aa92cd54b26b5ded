#include "app/app.h"

#include <cstdio>

namespace wrendal {

int runApp(int, char**) {
  std::puts("wrendal: not built yet");
  return 0;
}

}  // namespace wrendal

// Input scripts as the game reads them (--script): any text. Lines it cannot read are skipped;
// the events it keeps come out once each, in time order, however the clock is stepped.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script.h"
#include "base/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (base::setLogOff(), true);  // a line per unreadable line is all noise here
  (void)quiet;
  wrendal::Script script = wrendal::Script::parse(std::string(reinterpret_cast<const char*>(data), size));
  const size_t total = script.events().size();
  size_t handed = 0;
  double last = -INFINITY;
  for (double t : {-1.0, 0.0, 1.0, 100.0, 1e4, 1e9, double(INFINITY)}) {
    for (const auto& e : script.due(t)) {
      if (!(e.t <= t) || e.t < last) std::abort();
      last = e.t;
      ++handed;
    }
  }
  if (handed > total) std::abort();
  (void)script.usesPad();
  return 0;
}

// The initial-data file: length-prefixed sections holding an item list and two server lists.
// Any text must split and decode without fault; what decodes must round-trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "proto/server_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> sections = proto::decodeSections(text);
  size_t total = 0;
  for (const auto& s : sections) total += s.size();
  if (total > size) std::abort();
  if (proto::decodeSections(proto::encodeSections(sections)) != sections) std::abort();
  for (size_t i = 0; i < sections.size() && i < 4; ++i) {
    const std::string& s = sections[i];
    if (auto plain = proto::decodeItemListText(s)) {
      for (char c : *plain)
        if (c < 32 || c > 126) std::abort();
      auto enc = proto::encodeItemList(*plain);
      if (!enc || proto::decodeItemListText(*enc) != plain) std::abort();
      if (proto::expandItemList(*plain, 1000).size() > 1000) std::abort();
    }
    proto::decodeServerList(s, i == 3);
  }
  return 0;
}

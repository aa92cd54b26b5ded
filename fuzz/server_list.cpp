// Server lists come from the web host: any text must decode without fault, and whatever decodes
// must write back to a list that decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "proto/server_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> bytes = proto::decodeServerListBytes(text);
  if (!text.empty() && proto::decodeServerListBytes(proto::encodeServerListBytes(bytes, text[0])) != bytes) std::abort();
  for (bool ipv6 : {false, true}) {
    auto records = proto::decodeServerList(text, ipv6);
    if (records.size() != bytes.size() / proto::serverRecordBytes(ipv6)) std::abort();
    auto again = proto::encodeServerList(records, ipv6);
    if (!again) std::abort();  // a decoded record is always writable
    // Writing parses every address and reading formats it again, so this also holds each
    // address's text to its bytes.
    if (proto::decodeServerList(*again, ipv6) != records) std::abort();
  }
  return 0;
}

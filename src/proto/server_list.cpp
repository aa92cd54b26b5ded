/*
 * Converts between the web host's texts and plain values, with an encoder beside its decoder for
 * server lists, sections and item lists. A server list goes from letters to bytes to records on
 * decoding, and back through the same steps on encoding. Item lists are unshifted, checked against
 * their checksum and only then expanded. Both letter shifts are running counters that advance once
 * per character, so an encoder and its decoder must start at the same end, with the same start
 * value and step. The functions keep no state between calls.
 */
#include "proto/server_list.h"

#include <cstdio>

#include "proto/constants.h"
#include "proto/crc32.h"
#include "proto/hex.h"
#include "proto/wire.h"

namespace proto {

namespace {

// The % operator takes the sign of its left operand, so a negative remainder is lifted into
// 0..m-1: mod(-3, 26) is 23. Decoding depends on this, since subtracting the shift often goes
// below zero.
int mod(long long a, int m) {
  long long r = a % m;
  return int(r < 0 ? r + m : r);
}

}  // namespace

// ----- server lists

std::vector<uint8_t> decodeServerListBytes(std::string_view text) {
  std::vector<uint8_t> out;
  if (text.size() < 2) return out;
  out.reserve((text.size() - 1) / 2);
  long long shift = 0;
  // -1 means no high nibble is waiting. An odd last letter leaves one waiting, and it is dropped.
  int high = -1;
  for (size_t i = 1; i < text.size(); ++i) {
    int v = mod((long long)(unsigned char)text[i] - 'a' - shift, 26);
    // The shift moves on for each letter, not each byte, so the two nibbles of one byte are
    // shifted differently.
    shift += kServerListShiftStep;
    if (high < 0) {
      high = v;
    } else {
      // For example, high 17 and low 3 make 275, which is stored as 19.
      out.push_back(uint8_t(high * 16 + v));  // nibbles above 15 spill; the low byte is kept
      high = -1;
    }
  }
  return out;
}

std::string formatAddress(const uint8_t* a, bool ipv6) {
  char buf[64];
  if (!ipv6) {
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    return buf;
  }
  std::string s = "[";
  for (int g = 0; g < 8; ++g) {
    // Groups are written without leading zeros and zero runs are not shortened: bytes 0x00 0x0a
    // give "a".
    std::snprintf(buf, sizeof buf, "%x", unsigned(a[2 * g]) << 8 | a[2 * g + 1]);
    if (g) s += ':';
    s += buf;
  }
  s += ']';
  return s;
}

std::optional<std::vector<uint8_t>> parseAddress(std::string_view t, bool ipv6) {
  std::vector<uint8_t> out;
  if (!ipv6) {
    size_t i = 0;
    for (int part = 0; part < 4; ++part) {
      // The separator is consumed by the test itself, and only after the bounds check, so i ends
      // on the first character of the next part.
      if (part && (i >= t.size() || t[i++] != '.')) return std::nullopt;
      int v = 0, digits = 0;
      while (i < t.size() && t[i] >= '0' && t[i] <= '9' && digits < 3) v = v * 10 + (t[i++] - '0'), ++digits;
      // The digit loop stops after three, so in "1234.…" the 4 is left over and fails the next
      // separator test. Leading zeros pass: "001" is 1.
      if (!digits || v > 255) return std::nullopt;
      out.push_back(uint8_t(v));
    }
    if (i != t.size()) return std::nullopt;
    return out;
  }
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
  t = t.substr(1, t.size() - 2);
  size_t i = 0;
  for (int g = 0; g < 8; ++g) {
    if (g && (i >= t.size() || t[i++] != ':')) return std::nullopt;
    unsigned v = 0;
    int digits = 0;
    while (i < t.size() && digits < 4) {
      char c = t[i];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) break;
      v = v * 16 + d, ++digits, ++i;
    }
    // An empty group is refused, which rules out the "::" short form; formatAddress never writes
    // it.
    if (!digits) return std::nullopt;
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
  }
  if (i != t.size()) return std::nullopt;
  return out;
}

std::vector<ServerListRecord> decodeServerList(std::string_view text, bool ipv6) {
  std::vector<ServerListRecord> out;
  if (text.empty()) return out;
  std::vector<uint8_t> b = decodeServerListBytes(text);
  const size_t addr = ipv6 ? 16 : 4, rec = serverRecordBytes(ipv6);
  // Record layout: address, 3-byte port, 3-byte activity, 1-byte cluster, so 4 + 3 + 3 + 1 = 11
  // bytes for IPv4.
  for (size_t p = 0; p + rec <= b.size(); p += rec) {
    ServerListRecord r;
    r.ip = formatAddress(&b[p], ipv6);
    r.po = int(readU24(&b[p + addr])) + kPortOffset;
    r.ac = int(readU24(&b[p + addr + 3]));
    r.clu = b[p + addr + 6] + (ipv6 ? kIpv6ClusterOffset : 0);
    out.push_back(std::move(r));
  }
  return out;
}

std::string encodeServerListBytes(const std::vector<uint8_t>& bytes, char flag) {
  std::string out(1, flag);
  out.reserve(1 + bytes.size() * 2);
  long long shift = 0;
  // Captures shift by reference, so it runs on from letter to letter across byte boundaries, as in
  // decodeServerListBytes.
  auto letter = [&](int v) {
    out.push_back(char('a' + mod(v + shift, 26)));
    shift += kServerListShiftStep;
  };
  for (uint8_t b : bytes) {
    letter(b >> 4);
    letter(b & 15);
  }
  return out;
}

std::optional<std::string> encodeServerList(const std::vector<ServerListRecord>& records, bool ipv6, char flag) {
  WireWriter w;
  for (const ServerListRecord& r : records) {
    auto addr = parseAddress(r.ip, ipv6);
    int cluster = r.clu - (ipv6 ? kIpv6ClusterOffset : 0);
    long long port = (long long)r.po - kPortOffset;
    // Checked before writing because the fields are narrower than int. One bad record refuses the
    // whole list.
    if (!addr || port < 0 || port > 0xFFFFFF || r.ac < 0 || r.ac > 0xFFFFFF || cluster < 0 || cluster > 255)
      return std::nullopt;
    w.raw(addr->data(), addr->size()).u24(uint32_t(port)).u24(uint32_t(r.ac)).u8(uint32_t(cluster));
  }
  return encodeServerListBytes(w.bytes, flag);
}

// ----- initial-data sections

std::vector<std::string> decodeSections(std::string_view text) {
  std::vector<std::string> out;
  // The pending length only ever needs to reach the text's length; keeping it inside a fixed
  // range means junk "digits" can neither overflow it nor make it meaningful.
  const long long cap = (long long)text.size() + 1;
  long long pending = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '|') {
      // "12|" builds 1, then 1 * 10 + 2 = 12. Digits that no "|" follows produce no section.
      pending = pending * 10 + ((unsigned char)c - '0');
      if (pending > cap) pending = cap;
      if (pending < -cap) pending = -cap;
      continue;
    }
    size_t left = text.size() - i - 1;
    // Zero and negative lengths are settled first, since a negative value cast to size_t would
    // become huge.
    size_t n = pending <= 0 ? 0 : size_t(pending) > left ? left : size_t(pending);
    out.emplace_back(text.substr(i + 1, n));
    // Jumps over the content, so a "|" inside a section is not taken for a separator: in
    // "3|a|b2|xy" i lands on the b, and the loop's ++i moves it to the 2.
    i += n;
    pending = 0;
  }
  return out;
}

std::string encodeSections(const std::vector<std::string>& sections) {
  std::string out;
  for (const std::string& s : sections) {
    out += std::to_string(s.size());
    out += '|';
    out += s;
  }
  return out;
}

// ----- item list

std::optional<std::string> decodeItemListText(std::string_view section) {
  if (section.size() < 8) return std::nullopt;
  std::string plain(section.substr(8));
  long long shift = kItemListShiftStart;
  // Runs from the last character to the first, because the shift starts at the end of the text.
  // The 95 values are the printable characters 32 to 126.
  for (size_t k = plain.size(); k-- > 0;) {
    plain[k] = char(mod((long long)(unsigned char)plain[k] - 32 - shift, 95) + 32);
    shift += kItemListShiftStep;
  }
  // The checksum covers the unshifted text, so it can only be computed after the loop above.
  std::string sum = Hex::hexed(bigEndian32(CRC32::calculate(plain)));
  for (int i = 0; i < 8; ++i) {
    char c = section[i];
    // Letters are raised to upper case before comparing, so the section may use either case; a
    // match needs Hex::hexed to give upper case.
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != sum[i]) return std::nullopt;
  }
  return plain;
}

std::vector<std::string> expandItemList(std::string_view plain, size_t maxItems) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t end = plain.find(',', start);
    std::string_view item = plain.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    size_t star = item.find('*');
    // A star further in than index 5 is ordinary text, so "123456*x" stays one literal item.
    if (star != std::string_view::npos && star <= 5) {
      // A count of up to five digits; anything else before the "*" adds nothing.
      bool numeric = star > 0;
      size_t count = 0;
      for (size_t i = 0; i < star; ++i) {
        if (item[i] < '0' || item[i] > '9') numeric = false;
        else count = count * 10 + size_t(item[i] - '0');
      }
      if (numeric) {
        std::string text(item.substr(star + 1));
        for (size_t i = 0; i < count && out.size() < maxItems; ++i) out.push_back(text);
      }
    } else if (out.size() < maxItems) {
      // Empty items are kept: an empty list gives one empty string, and a trailing comma adds
      // another.
      out.emplace_back(item);
    }
    if (end == std::string_view::npos || out.size() >= maxItems) break;
    start = end + 1;
  }
  return out;
}

std::optional<std::vector<std::string>> decodeItemList(std::string_view section, size_t maxItems) {
  auto plain = decodeItemListText(section);
  if (!plain) return std::nullopt;
  return expandItemList(*plain, maxItems);
}

std::optional<std::string> encodeItemList(std::string_view plain) {
  std::string body(plain);
  long long shift = kItemListShiftStart;
  for (size_t k = body.size(); k-- > 0;) {
    int c = (unsigned char)body[k];
    // Refused because it could not come back: 127 would give 95, which wraps to 0 and decodes as a
    // space.
    if (c < 32 || c > 126) return std::nullopt;
    body[k] = char(mod(c - 32 + shift, 95) + 32);
    shift += kItemListShiftStep;
  }
  return Hex::hexed(bigEndian32(CRC32::calculate(plain))) + body;
}

}  // namespace proto

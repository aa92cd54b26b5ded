#pragma once
// The web host's text formats: server lists in their letter encoding, the initial-data file's
// length-prefixed sections, and the checksummed item list. Decoders and encoders of each, so the
// client and our web host use one definition.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace proto {

// One decoded server of a list.
struct ServerListRecord {
  std::string ip;  // "a.b.c.d", or "[g:g:g:g:g:g:g:g]" (lower-case hex, all eight groups)
  int po = 0;      // game port: the listed value plus 10
  int ac = 0;      // activity
  int clu = 0;     // cluster number; the IPv6 list's byte plus 222
  bool operator==(const ServerListRecord&) const = default;
};

inline constexpr int kIpv6ClusterOffset = 222;
inline constexpr int kPortOffset = 10;
inline size_t serverRecordBytes(bool ipv6) { return ipv6 ? 23 : 11; }

// The bytes a server list's letters stand for (the leading flag character is skipped). Characters
// that are not lower-case letters decode to wrong bytes, as the format has no check.
std::vector<uint8_t> decodeServerListBytes(std::string_view text);
// Records back to back; a trailing incomplete record is dropped. An empty text gives none.
std::vector<ServerListRecord> decodeServerList(std::string_view text, bool ipv6);

// Letters for bytes, after the flag character.
std::string encodeServerListBytes(const std::vector<uint8_t>& bytes, char flag = 'a');
// nullopt if a record cannot be written: an address that is not a literal of the list's family,
// a port outside 10..16777225, activity outside 0..16777215 or a cluster number outside the byte.
std::optional<std::string> encodeServerList(const std::vector<ServerListRecord>& records, bool ipv6,
                                            char flag = 'a');

// Host text of an address in network order (4 or 16 bytes).
std::string formatAddress(const uint8_t* addr, bool ipv6);
// The reverse: 4 or 16 bytes, or nullopt for text that is not such a literal.
std::optional<std::vector<uint8_t>> parseAddress(std::string_view text, bool ipv6);

// Initial-data sections: each is its length in decimal, "|", then that many characters. The
// length characters are not checked (each adds its code minus '0' as a digit); a length past the
// end of the text takes what is left.
std::vector<std::string> decodeSections(std::string_view text);
std::string encodeSections(const std::vector<std::string>& sections);

// Item list: 8 hex digits of the CRC-32 of the plain list, then the list with its character
// shift. nullopt when the text is shorter than 8 characters or the checksum does not match.
std::optional<std::string> decodeItemListText(std::string_view section);
// Splits the plain list at "," and expands counted items ("12*x" gives twelve "x"). The whole
// expansion stops at maxItems entries, so a hostile file cannot exhaust memory.
inline constexpr size_t kMaxItemListEntries = 100000;
std::vector<std::string> expandItemList(std::string_view plain, size_t maxItems = kMaxItemListEntries);
// Both steps; nullopt when the checksum does not match.
std::optional<std::vector<std::string>> decodeItemList(std::string_view section,
                                                       size_t maxItems = kMaxItemListEntries);
// Checksum and shifted text of a plain list of printable ASCII; nullopt for any other character.
std::optional<std::string> encodeItemList(std::string_view plain);

}  // namespace proto

/*
 * Checks the wire codecs against answers worked out independently of them: zlib for the CRC,
 * hand-written bytes for frames and records, and recipes spelled out in the tests for the
 * challenge letters and the item list shift. Encoders and decoders are then run back to back to
 * show that they undo each other. Each test builds its own input and shares no state, so they can
 * run in any order. Much of the rest probes limits: clamped values, cut-off input, oversized
 * lengths and counts that would expand without bound.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "proto/challenge.h"
#include "proto/constants.h"
#include "proto/crc32.h"
#include "proto/frame.h"
#include "proto/hex.h"
#include "proto/server_list.h"
#include "proto/wire.h"

using namespace proto;

TEST(Crc32, MatchesZlibOnEveryLengthAndSplit) {
  std::mt19937 rng(7);
  for (size_t n : {0u, 1u, 3u, 4u, 63u, 64u, 1000u, 65537u}) {
    std::vector<uint8_t> b(n);
    for (auto& x : b) x = uint8_t(rng());
    // zlib's crc32 with a null buffer returns its starting value, which the second call then
    // carries over the data.
    uLong want = crc32(crc32(0, nullptr, 0), b.data(), uInt(n));
    EXPECT_EQ(CRC32::calculate(b), uint32_t(want)) << n;
    // A third rather than a half, so both parts have different lengths: 1000 splits into 333 and
    // 667. For n = 1 the first part is empty, which must leave the running value unchanged.
    size_t half = n / 3;
    EXPECT_EQ(CRC32::update(CRC32::update(0, b.data(), half), b.data() + half, n - half), uint32_t(want));
  }
  EXPECT_EQ(CRC32::calculate(std::string_view("123456789")), 0xCBF43926u);  // the standard check value
}

TEST(Hex, DigitsAndBack) {
  std::vector<uint8_t> b = {0x00, 0x0F, 0xA5, 0xFF};
  EXPECT_EQ(Hex::hexed(b), "000FA5FF");
  // Only the low eight bits are printed, so 0x1AB loses its leading 1.
  EXPECT_EQ(Hex::hexedByte(0x1AB), "AB");
  EXPECT_EQ(Hex::hexedStr("A\x01"), "4101");
  EXPECT_EQ(Hex::unhexed("000FA5FF"), b);
  EXPECT_EQ(Hex::unhexed("0fA"), std::vector<uint8_t>{0x0F});    // lower case read, odd digit dropped
  // One bad digit zeroes the whole byte; were it merely read as a 0 nibble, "G1" would give 0x01.
  EXPECT_EQ(Hex::unhexed("G1"), std::vector<uint8_t>{0x00});     // not a digit
}

TEST(Wire, FieldsRoundTrip) {
  WireWriter w;
  // These take 1, 2, 3 and 4 bytes, so they start at offsets 0, 1, 3 and 6, and the scaled fields
  // follow from offset 10.
  w.u8(0xAB).u16(0x1234).u24(0x0501DB).u32(0xDEADBEEF);
  w.angle8(proto::pi2 / 4).angle16(3.0).angle24(-1.0).speed8(5.5).speed16(12.345).frac24(0.25).coord16(21600).coord24(1234.4).digit8(2);
  const uint8_t* p = w.bytes.data();
  EXPECT_EQ(readU8(p), 0xABu);
  EXPECT_EQ(readU16(p + 1), 0x1234u);
  EXPECT_EQ(readU24(p + 3), 0x0501DBu);
  EXPECT_EQ(readU32(p + 6), 0xDEADBEEFu);
  EXPECT_EQ(readUBE(p + 6, 3), 0xDEADBEu);
  p += 10;
  // A quarter turn is exactly 64 of the 256 steps, so no rounding error is allowed here. Values
  // that may fall between steps are compared with a tolerance instead.
  EXPECT_DOUBLE_EQ(angle8(p), proto::pi2 / 4);
  EXPECT_NEAR(angle16(p + 1), 3.0, proto::pi2 / 65535);
  // Negative angles wrap into one positive turn before they are scaled, so -1 comes back as pi2 -
  // 1.
  EXPECT_NEAR(angle24(p + 3), proto::pi2 - 1.0, 1e-6);
  EXPECT_NEAR(speed8(p + 6), 5.5, 1 / 36.0);
  EXPECT_DOUBLE_EQ(speed16(p + 7), 12.345);
  EXPECT_NEAR(frac24(p + 9), 0.25, 1e-7);
  EXPECT_DOUBLE_EQ(coord16(p + 12), 21600);
  EXPECT_NEAR(coord24(p + 14), 1234.4, 1e-9);
  EXPECT_EQ(digit8(p + 17), 2);
  // Out-of-range values clamp instead of wrapping into nonsense.
  WireWriter c;
  c.speed8(1000).coord16(-5).frac24(2);
  EXPECT_EQ(c.bytes[0], 255);
  EXPECT_EQ(readU16(&c.bytes[1]), 0u);
  EXPECT_EQ(readU24(&c.bytes[3]), 16777215u);
}

TEST(Frame, EncodeHeaderWidths) {
  std::vector<uint8_t> pl(300, 7);
  auto f4 = encodeFrame(pl, 4), f3 = encodeFrame(pl, 3), f2 = encodeFrame(pl, 2);
  // 300 is 1 * 256 + 44, high byte first; a wider header only adds zeros in front.
  EXPECT_EQ(std::vector<uint8_t>(f4.begin(), f4.begin() + 4), (std::vector<uint8_t>{0, 0, 1, 44}));
  EXPECT_EQ(std::vector<uint8_t>(f3.begin(), f3.begin() + 3), (std::vector<uint8_t>{0, 1, 44}));
  EXPECT_EQ(std::vector<uint8_t>(f2.begin(), f2.begin() + 2), (std::vector<uint8_t>{1, 44}));
  EXPECT_EQ(encodeFrame(std::vector<uint8_t>{9}, 1), (std::vector<uint8_t>{1, 9}));
  EXPECT_EQ(f4.size(), 304u);
}

TEST(Frame, AssemblerSplitsJoinsAndSkipsEmpty) {
  // Two frames, an empty one between them, fed one byte at a time and then all at once.
  std::vector<uint8_t> stream;
  for (auto& f : {encodeFrame({1, 2, 3}, 4), encodeFrame({}, 4), encodeFrame({4}, 4)}) stream.insert(stream.end(), f.begin(), f.end());
  // Step 1 splits every header, step 5 ends its first chunk inside the first payload (4 header
  // bytes and 1 of 3), and the last step delivers everything in a single call.
  for (size_t step : {size_t(1), size_t(5), stream.size()}) {
    FrameAssembler a;
    std::vector<std::vector<uint8_t>> got;
    for (size_t i = 0; i < stream.size(); i += step) {
      a.append(stream.data() + i, std::min(step, stream.size() - i));
      // A frame that is still incomplete also counts as Ok; its bytes stay pending until a later
      // append.
      EXPECT_EQ(a.drain([] { return 4; }, [&](std::vector<uint8_t>&& f) { got.push_back(f); }), FrameAssembler::Result::Ok);
    }
    ASSERT_EQ(got.size(), 2u) << step;
    EXPECT_EQ(got[0], (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(got[1], (std::vector<uint8_t>{4}));
    EXPECT_TRUE(a.pending().empty());
  }
}

TEST(Frame, WidthChangeAppliesToTheNextHeader) {
  std::vector<uint8_t> stream = encodeFrame({'a'}, 4);
  auto f2 = encodeFrame({'b', 'c'}, 2);
  stream.insert(stream.end(), f2.begin(), f2.end());
  FrameAssembler a;
  a.append(stream.data(), stream.size());
  int hbc = 4;
  std::vector<std::vector<uint8_t>> got;
  // The width has to be asked for again before each header, because the callback changes it in the
  // middle of the drain. With a width of 4 kept, the bytes 0, 2, 'b', 'c' would announce 156259
  // bytes and the second frame would never arrive.
  a.drain([&] { return hbc; }, [&](std::vector<uint8_t>&& f) { got.push_back(f); hbc = 2; });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], (std::vector<uint8_t>{'b', 'c'}));
}

TEST(Frame, AssemblerRefusesOversizeAnnouncement) {
  FrameAssembler a;
  auto ok = encodeFrame({5}, 4);
  std::vector<uint8_t> big = {0x00, 0x10, 0x00, 0x01};  // 1 MiB + 1
  a.append(ok.data(), ok.size());
  a.append(big.data(), big.size());
  int delivered = 0;
  // The good frame ahead of the oversized header is still handed over before the drain reports the
  // error.
  EXPECT_EQ(a.drain([] { return 4; }, [&](std::vector<uint8_t>&&) { ++delivered; }), FrameAssembler::Result::Oversize);
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(a.oversizeLength(), kMaxFrameLength + 1);
  // Exactly the bound is fine (it just waits for the bytes).
  FrameAssembler b;
  std::vector<uint8_t> edge = {0x00, 0x10, 0x00, 0x00};
  b.append(edge.data(), edge.size());
  EXPECT_EQ(b.drain([] { return 4; }, [&](std::vector<uint8_t>&&) {}), FrameAssembler::Result::Ok);
}

TEST(Challenge, AnswerFollowsTheRecipeAndVerifies) {
  std::vector<uint8_t> c = {0x99, 10, 20, 30, 250};
  // Recipe by hand: D[i] = C[i+1] + 29 i, CRC-32, nibbles from the top, letter (h + 11 + 7k) mod 26.
  std::vector<uint8_t> d = {10, uint8_t(20 + 29), uint8_t(30 + 58), uint8_t(250 + 87)};
  uint32_t crc = uint32_t(crc32(0, d.data(), 4));
  std::string want;
  // For example, a nibble of 15 at k = 1 gives (15 + 11 + 7) mod 26 = 7, the letter H.
  for (int k = 0; k < 8; ++k) want += char('A' + (((crc >> (28 - 4 * k)) & 15) + 11 + 7 * k) % 26);
  EXPECT_EQ(challengeAnswer(c.data(), c.size(), 0), want);
  std::string mixed = challengeAnswer(c.data(), c.size(), 0xA5);
  // The last argument is a mask for letter case, where bit k makes letter k lower case. 0xA5 has
  // bits 0, 2, 5 and 7 set. Case carries no part of the answer, so verification must accept the
  // mixed form.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(mixed[k], (0xA5 >> k) & 1 ? char(want[k] - 'A' + 'a') : want[k]);
  EXPECT_TRUE(verifyChallengeAnswer(c.data(), c.size(), mixed));
  std::string wrong = want;
  wrong[3] = wrong[3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(verifyChallengeAnswer(c.data(), c.size(), wrong));
  EXPECT_FALSE(verifyChallengeAnswer(c.data(), c.size(), want.substr(0, 7)));
  c[0] = 0;  // the first byte does not count
  EXPECT_EQ(challengeAnswer(c.data(), c.size(), 0), want);
}

TEST(ServerList, OneIpv4RecordIs23CharactersAndDecodes) {
  // 10.0.0.1, port bytes 00 01 DB (475 -> game port 485), activity 300, cluster 230.
  std::vector<uint8_t> bytes = {10, 0, 0, 1, 0x00, 0x01, 0xDB, 0, 1, 44, 230};
  std::string text = encodeServerListBytes(bytes, 'z');
  // One leading character, then two letters for each of the 11 bytes.
  EXPECT_EQ(text.size(), 23u);
  EXPECT_EQ(decodeServerListBytes(text), bytes);
  auto recs = decodeServerList(text, false);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0], (ServerListRecord{"10.0.0.1", 485, 300, 230}));
  // Letter shift: the first value is unshifted, the next is 7 further on.
  EXPECT_EQ(text.substr(1, 2), std::string() + char('a' + 0) + char('a' + (10 + 7) % 26));
}

TEST(ServerList, Ipv6RecordAndClusterOffset) {
  // 16 address bytes, 3 for the port (90 + 10 = 100), 3 for activity and 1 for the cluster. IPv6
  // cluster bytes are offset by 222, so 8 means 230.
  std::vector<uint8_t> bytes = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0, 0, 90, 0, 0, 5, 8};
  std::string text = encodeServerListBytes(bytes);
  EXPECT_EQ(text.size(), 47u);
  auto recs = decodeServerList(text, true);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0], (ServerListRecord{"[2001:db8:0:0:0:0:0:1]", 100, 5, 230}));
}

TEST(ServerList, RoundTripAndEdges) {
  // The ports sit at both ends of the range: 10 is stored as 0, and 16777225 as 16777215, the
  // largest 24-bit value.
  std::vector<ServerListRecord> v4 = {{"127.0.0.1", 9000, 0, 0}, {"255.255.255.255", 10, 16777215, 255}, {"1.2.3.4", 16777225, 7, 3}};
  auto t = encodeServerList(v4, false);
  ASSERT_TRUE(t);
  EXPECT_EQ(decodeServerList(*t, false), v4);
  // A trailing incomplete record is dropped; an empty text and a lone flag give nothing.
  EXPECT_EQ(decodeServerList(t->substr(0, t->size() - 2), false).size(), 2u);
  EXPECT_TRUE(decodeServerList("", false).empty());
  EXPECT_TRUE(decodeServerList("a", false).empty());
  std::vector<ServerListRecord> v6 = {{"[::1]", 81, 1, 222}};
  EXPECT_FALSE(encodeServerList(v6, true));  // shortened form is not a list address
  v6[0].ip = "[0:0:0:0:0:0:0:1]";
  auto t6 = encodeServerList(v6, true);
  ASSERT_TRUE(t6);
  EXPECT_EQ(decodeServerList(*t6, true), v6);
  // Unencodable records.
  for (ServerListRecord bad : {ServerListRecord{"1.2.3", 100, 0, 0}, ServerListRecord{"1.2.3.4", 9, 0, 0},
                               ServerListRecord{"1.2.3.4", 100, -1, 0}, ServerListRecord{"1.2.3.4", 100, 0, 256}})
    EXPECT_FALSE(encodeServerList({bad}, false)) << bad.ip;
  // Junk characters decode to some bytes, never crash.
  EXPECT_EQ(decodeServerList("x!~\xff" "ABCDEFGHIJKLMNOPQRSTUV", false).size(), 1u);
}

TEST(Sections, SplitAndRoundTrip) {
  // No separator follows a section's text; the next length starts right after it, as in "abc0|".
  EXPECT_EQ(decodeSections("3|abc0|2|xy"), (std::vector<std::string>{"abc", "", "xy"}));
  EXPECT_EQ(decodeSections("10|a|b"), (std::vector<std::string>{"a|b"}));  // runs past the end: the rest
  EXPECT_EQ(decodeSections("|x"), (std::vector<std::string>{""}));         // no digits: empty section
  // Non-digits count as (code - '0') digits: "/" is -1 (an empty section), "ab" a huge length.
  EXPECT_EQ(decodeSections("/|ab|c"), (std::vector<std::string>{"", "c"}));
  // A length of forty nines overflows any built-in integer, so it must be capped. If it wrapped to
  // a negative number, the section would come out empty.
  EXPECT_EQ(decodeSections(std::string(40, '9').append("|abc")), (std::vector<std::string>{"abc"}));
  // A bar inside a section survives because the length, not the bar, decides where the section
  // ends.
  std::vector<std::string> s = {"item", "", std::string(1234, 'q'), "v6|x"};
  EXPECT_EQ(decodeSections(encodeSections(s)), s);
}

TEST(ItemList, ChecksumShiftAndCounts) {
  auto enc = encodeItemList("12*x,plain,123456*y,ab*z,*w,5*");
  ASSERT_TRUE(enc);
  auto items = decodeItemList(*enc);
  ASSERT_TRUE(items);
  std::vector<std::string> want(12, "x");
  want.push_back("plain");
  want.push_back("123456*y");  // "*" at position 6: added once, whole
  // "5*" has a valid count and an empty name, so it adds five empty entries.
  for (int i = 0; i < 5; ++i) want.push_back("");
  EXPECT_EQ(*items, want);  // "ab*" and "*" counts add nothing
  // Checksum compared case-blind; a changed character drops the list.
  std::string lower = *enc;
  // The first 8 characters are the checksum; the shifted text after them must keep its case.
  for (int i = 0; i < 8; ++i) lower[i] = char(std::tolower(lower[i]));
  EXPECT_TRUE(decodeItemList(lower));
  std::string bad = *enc;
  // The replacement is still printable, so only the checksum can reveal the change.
  bad.back() = bad.back() == '!' ? '"' : '!';
  EXPECT_FALSE(decodeItemList(bad));
  EXPECT_FALSE(decodeItemList("1234567"));
  // The shift works modulo 95 over the characters from space to '~', and a tab lies outside that
  // range.
  EXPECT_FALSE(encodeItemList("tab\there"));
  // The shift: last character moved by 13, the one before by 18.
  auto two = encodeItemList("AA");
  // 'A' is 32 + 33, so the pair becomes 'S' (32 + 51) and 'N' (32 + 46).
  EXPECT_EQ(two->substr(8), std::string() + char(32 + (33 + 18) % 95) + char(32 + (33 + 13) % 95));
}

TEST(ItemList, ExpansionIsBounded) {
  std::string plain;
  // The 50 entries ask for 4999950 items in total, and the first alone exceeds the limit of 1000,
  // so expansion has to stop in the middle of an entry.
  for (int i = 0; i < 50; ++i) plain += "99999*x,";
  EXPECT_EQ(expandItemList(plain, 1000).size(), 1000u);
  EXPECT_EQ(expandItemList(plain).size(), kMaxItemListEntries);
}

#pragma once
// The game server's messages as the server sends them, built for the tests of the net client.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "proto/wire.h"

namespace onlinetest {

using Bytes = std::vector<uint8_t>;
using proto::WireWriter;

// A message as the server sends it: the 2-byte interval, the type letter, the payload.
inline Bytes message(char type, const Bytes& payload = {}, int stamp = 0) {
  WireWriter w;
  w.u16(uint32_t(stamp)).u8(uint8_t(type));
  w.raw(payload.data(), payload.size());
  return w.bytes;
}

// The setup message with the server's usual arena; `version` < 0 leaves the version byte out.
inline Bytes setupMessage(int version = 11, int radius = 21600, int mscps = 411, int sector = 300) {
  WireWriter w;
  w.u24(uint32_t(radius)).u16(uint32_t(mscps)).u16(uint32_t(sector)).u16(0);
  w.u8(48);                         // spangdv 4.8
  w.u16(539).u16(40).u16(1400);     // speeds 5.39, 0.4, 14
  w.u16(33).u16(28).u16(430);       // mamu, mamu2, cst
  if (version >= 0) w.u8(uint32_t(version));
  return message('a', w.bytes);
}

// "s" adding a snake; its body points are given tail first.
inline Bytes snakeAddMessage(int id, const std::vector<std::pair<double, double>>& pts, const std::string& nick = "",
                             double ang = 0, double wang = 0, double sp = 5.39, double fam = 0, int skin = 3) {
  WireWriter w;
  const auto& head = pts.back();
  w.u16(uint32_t(id)).angle24(ang).digit8(1).angle24(wang).speed16(sp).frac24(fam).u8(uint32_t(skin));
  w.coord24(head.first).coord24(head.second).u8(uint32_t(nick.size()));
  w.raw(nick.data(), nick.size());
  w.coord24(pts.front().first).coord24(pts.front().second);
  for (size_t i = 1; i < pts.size(); ++i) {
    w.u8(uint32_t(std::lround((pts[i].first - pts[i - 1].first) * 2 + 127)));
    w.u8(uint32_t(std::lround((pts[i].second - pts[i - 1].second) * 2 + 127)));
  }
  return message('s', w.bytes);
}

// n points along +x, 20 apart, ending at (x, y).
inline std::vector<std::pair<double, double>> straightBody(int n, double x, double y) {
  std::vector<std::pair<double, double>> v;
  for (int k = n - 1; k >= 0; --k) v.push_back({x - 20.0 * k, y});
  return v;
}

// "l": rank 3 of 120, `rows` rows named P1, P2, ... of 10 parts half full; ownRow 0 for none.
inline Bytes leaderboardMessage(int ownRow, int rows) {
  WireWriter w;
  w.u8(uint32_t(ownRow)).u16(3).u16(120);
  for (int i = 1; i <= rows; ++i) {
    std::string name = "P" + std::to_string(i);
    w.u16(10).frac24(0.5).u8(uint32_t(i)).u8(uint32_t(name.size()));
    w.raw(name.data(), name.size());
  }
  return message('l', w.bytes);
}

}  // namespace onlinetest

/*
 * Two passes over the listed servers: the first finds the lowest share of room in use per cluster,
 * the second keeps the servers close to it, in their listed order.
 */
#include "server/list_steering.h"

#include <algorithm>
#include <map>
#include <utility>

namespace server {

std::vector<proto::ServerListRecord> emptiestOfEachCluster(const std::vector<proto::ServerListRecord>& listed,
                                                           const std::vector<ServerRegistry::Entry>& live) {
  std::map<std::pair<std::string, int>, int> room;
  for (const auto& e : live) room[{e.status.address, e.status.port}] = e.status.stats.capacity;
  // how full each server is, as a share of its room; unknown room: not steered
  auto share = [&room](const proto::ServerListRecord& r) {
    auto it = room.find({r.ip, r.po});
    return it == room.end() || it->second <= 0 ? -1.0 : double(r.ac) / it->second;
  };
  std::map<int, double> emptiest;
  for (const auto& r : listed) {
    const double s = share(r);
    if (s < 0) continue;
    auto [it, fresh] = emptiest.emplace(r.clu, s);
    if (!fresh) it->second = std::min(it->second, s);
  }
  std::vector<proto::ServerListRecord> out;
  for (const auto& r : listed) {
    const double s = share(r);
    // With 100 places each and 10, 18 and 25 players, the limit is 0.2, so the third is left out;
    // a negative share marks unknown room and passes.
    if (s < 0 || s <= emptiest[r.clu] + 0.1) out.push_back(r);
  }
  return out;
}

}  // namespace server

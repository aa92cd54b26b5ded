#include <gtest/gtest.h>

#include "server/list_steering.h"

namespace server {
namespace {

ServerRegistry::Entry entry(const std::string& ip, int port, int cluster, int players, int capacity) {
  ServerRegistry::Entry e;
  e.status = ServerStatus{ip, port, cluster, {}, {}};
  e.status.stats.players = players;
  e.status.stats.capacity = capacity;
  return e;
}

TEST(ListSteering, EachClusterListsOnlyItsEmptiestServers) {
  const std::vector<ServerRegistry::Entry> live = {
      entry("10.0.0.1", 1, 0, 60, 120),  // half full
      entry("10.0.0.1", 2, 0, 10, 120),  // within a tenth of the emptiest
      entry("10.0.0.1", 3, 0, 0, 120),   // the emptiest
      entry("10.0.0.1", 4, 0, 14, 120),  // just past a tenth
      entry("10.0.0.2", 1, 1, 90, 100),  // a cluster of its own: its emptiest stays
      entry("10.0.0.2", 2, 1, 95, 100),
      entry("10.0.0.3", 1, 2, 0, 0),     // no room reported: left as it is
  };
  std::vector<proto::ServerListRecord> listed;
  for (const auto& e : live) listed.push_back({e.status.address, e.status.port, e.status.stats.players, e.status.cluster});
  listed.push_back({"10.0.0.4", 9, 50, 2});  // not in the live entries (a static one)
  std::vector<std::pair<std::string, int>> got;
  for (const auto& r : emptiestOfEachCluster(listed, live)) got.emplace_back(r.ip, r.po);
  const std::vector<std::pair<std::string, int>> want = {
      {"10.0.0.1", 2}, {"10.0.0.1", 3}, {"10.0.0.2", 1}, {"10.0.0.2", 2}, {"10.0.0.3", 1}, {"10.0.0.4", 9}};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(emptiestOfEachCluster({}, live).empty());
}

}  // namespace
}  // namespace server

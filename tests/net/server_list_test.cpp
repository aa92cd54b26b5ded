#include <gtest/gtest.h>

#include "net_client_fixture.h"
#include "proto/server_list.h"

using proto::ServerListRecord;

namespace {

std::string list(const std::vector<ServerListRecord>& r, bool ipv6 = false) {
  auto t = proto::encodeServerList(r, ipv6);
  EXPECT_TRUE(t);
  // EXPECT_TRUE does not stop the test, so a failed encoding goes on as an empty body and shows up
  // in later counts.
  return t.value_or("");
}

}  // namespace

TEST(ServerList, RecordsClustersAndDistinctHosts) {
  nettest::NetClientAlone m;
  m.net.ping_port = 1;  // loopback addresses only; nothing listens on that port
  std::vector<std::string> added;
  m.net.addServerInfo = [&](const auto& sos, bool ipv6) { added.push_back(std::to_string(sos.size()) + (ipv6 ? "v6" : "v4")); };
  m.net.internalGotIPfile(list({{"127.0.0.11", 485, 300, 230}, {"127.0.0.11", 486, 10, 230}, {"127.0.0.12", 600, 0, 4}, {"127.0.0.11", 700, 1, 4}}), false);
  ASSERT_EQ(m.net.sos.size(), 4u);
  EXPECT_EQ(m.net.sos[0]->po, 485);
  EXPECT_EQ(m.net.sos[0]->wg, 305);
  ASSERT_EQ(m.net.clus.size(), 231u);
  ASSERT_TRUE(m.net.clus[230] && m.net.clus[4]);
  EXPECT_FALSE(m.net.clus[0]);
  const wrendal::ClusterRecord& c230 = *m.net.clus[230];
  EXPECT_EQ(c230.sos.size(), 2u);
  EXPECT_EQ(c230.swg, 305 + 15);
  EXPECT_EQ(c230.tac, 310);
  ASSERT_EQ(c230.sis.size(), 1u);  // one host on two ports: pinged once
  ASSERT_EQ(m.net.clus[4]->sis.size(), 2u);
  EXPECT_EQ(m.net.clus[4]->sis[0].ip, "127.0.0.11");  // sos is walked from its end
  EXPECT_EQ(m.net.sos[2]->cluo, m.net.clus[4].get());
  EXPECT_TRUE(c230.did_init_ping);
  // An IPv6 record with cluster byte 8 joins cluster 230; the host already known there stays single.
  m.net.internalGotIPfile(list({{"[0:0:0:0:0:0:0:1]", 100, 5, 230}}, true), true);
  m.net.internalGotIPfile(list({{"127.0.0.11", 485, 300, 230}}), false);
  EXPECT_EQ(m.net.sos.size(), 6u);
  EXPECT_EQ(c230.sos.size(), 4u);
  ASSERT_EQ(c230.sis.size(), 2u);
  EXPECT_EQ(c230.sis[1].ip, "[0:0:0:0:0:0:0:1]");
  EXPECT_EQ(added, (std::vector<std::string>{"4v4", "5v6", "6v4"}));
  // An empty body changes nothing at all.
  m.net.internalGotIPfile("", false);
  EXPECT_EQ(m.net.sos.size(), 6u);
  EXPECT_EQ(added.size(), 3u);
}

TEST(ServerList, InitialDataSectionsPerDevice) {
  auto items = proto::encodeItemList("12*x,skin").value();
  auto other = proto::encodeItemList("3*y").value();
  std::string body = proto::encodeSections({items, other, list({{"127.0.0.13", 900, 1, 2}}),
                                            list({{"[0:0:0:0:0:0:0:1]", 901, 2, 222}}, true), "ignored"});
  // iOS takes the first section, Android the second, a Kindle none
  for (auto [device, want] : {std::tuple{wrendal::NetDevice{false, true, false}, 13},
                              std::tuple{wrendal::NetDevice{true, false, false}, 3},
                              std::tuple{wrendal::NetDevice{false, false, true}, -1}}) {
    nettest::NetClientAlone h;
    h.net.device = device;
    h.net.ping_port = 1;
    h.net.gotInitialData(body);
    EXPECT_EQ(h.events.item_lines, want) << device.android << device.kindle;
    ASSERT_EQ(h.net.sos.size(), 2u);
    EXPECT_EQ(h.net.sos[0]->clu, 2);
    EXPECT_EQ(h.net.sos[1]->ip, "[0:0:0:0:0:0:0:1]");
    EXPECT_EQ(h.net.sos[1]->clu, 222);
  }
  // A bad checksum drops the item list but not the server lists.
  nettest::NetClientAlone h;
  h.net.device.ios = true;
  h.net.ping_port = 1;
  std::string broken = items;
  broken[0] = broken[0] == '0' ? '1' : '0';
  h.net.gotInitialData(proto::encodeSections({broken, "", list({{"127.0.0.13", 900, 1, 2}})}));
  EXPECT_EQ(h.events.item_lines, -1);
  EXPECT_EQ(h.net.sos.size(), 1u);
}

// The client core against a web host and ping services on loopback: every list downloaded and
// decoded, every cluster pinged three times; and without a web host, a logged failure and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/png_writer.h"
#include "main_harness.h"
#include "net_test_util.h"
#include "proto/server_list.h"
#include "web_host_fixture.h"

using proto::ServerListRecord;

namespace {

std::string list(const std::vector<ServerListRecord>& r, bool ipv6 = false) { return proto::encodeServerList(r, ipv6).value(); }

std::string png(int w, int h) {
  std::vector<uint8_t> px(size_t(w) * h * 4, 200);
  auto path = std::filesystem::temp_directory_path() / ("wrendal-startup-" + std::to_string(::getpid()) + ".png");
  EXPECT_TRUE(host::writePng(path.string(), w, h, px.data()));
  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return bytes;
}

bool allPinged(const wrendal::Main& m, const std::vector<int>& clusters) {
  for (int c : clusters)
    if (size_t(c) >= m.net.clus.size() || !m.net.clus[c] || m.net.clus[c]->ptms.size() < 3) return false;
  return true;
}

}  // namespace

TEST(StartupDownloads, ListsArriveAndEveryClusterIsPingedThreeTimes) {
  nettest::PingService pings({"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", "::1"});
  bool v6 = pings.serves("::1");
  nettest::WebHost web;
  web.set("/i33628.txt", list({{"127.0.0.1", 9001, 40, 0}, {"127.0.0.1", 9002, 20, 0}, {"127.0.0.2", 9003, 5, 1}, {"127.0.0.4", 9004, 1, 230}}));
  // The IPv6 record's cluster byte 8 puts it in cluster 230 with the IPv4 host 127.0.0.4.
  std::vector<ServerListRecord> six;
  if (v6) six.push_back({"[0:0:0:0:0:0:0:1]", 9005, 3, 230});
  web.set("/i229668116.txt", proto::encodeSections({proto::encodeItemList("2*gift,plain").value(), proto::encodeItemList("x").value(),
                                                    list({{"127.0.0.3", 9007, 9, 5}, {"127.0.0.1", 9001, 40, 0}}), six.empty() ? "" : list(six, true)}));
  web.set("/filters.txt", "flt_a:\r\nbadword\r\nflt_g:\r\nglued\r\nflt_w:\r\nwhole\r\n");
  web.set("/getbuttons.php?v=2&o=i", "/missing.png$http://one.example/$/b2.png$http://two.example/$/b3.png$http://three.example/");
  web.set("/b2.png", png(40, 30), 200, "image/png");
  web.set("/b3.png", png(20, 20), 200, "image/png");

  nettest::LogCapture log;
  nettest::MainHarness h;
  wrendal::Main& m = *h.m;
  m.net.web_host_url = web.url();  // as App does, right after the constructor
  m.net.ping_port = pings.port();
  std::vector<std::string> items;
  m.gamtd = [&](const std::vector<std::string>& v) { items = v; };
  h.host.setTimeout(666, [&] { m.net.loadInitialData(); });  // App's start-up step
  // Someone pressed play before the list was there.
  m.waiting_for_sos = true;
  m.sos_ready_after_mtm = -1;

  std::vector<int> clusters = {0, 1, 5, 230};
  ASSERT_TRUE(h.runUntil([&] { return allPinged(m, clusters) && m.net.extrabtn_click_url == "http://three.example/" && log.has("from " + web.url() + "/b3.png") && log.has("from " + web.url() + "/b2.png"); }))
      << log.text();

  EXPECT_EQ(m.net.sos.size(), 4u + 2u + six.size());
  EXPECT_EQ(m.flt_a, std::vector<std::string>{"badword"});
  EXPECT_EQ(m.flt_g, std::vector<std::string>{"glued"});
  EXPECT_EQ(m.flt_w, std::vector<std::string>{"whole"});
  EXPECT_EQ(items, (std::vector<std::string>{"gift", "gift", "plain"}));
  // Cluster 0 is listed in both files on one host: one sis entry. Cluster 230 holds an IPv4 host
  // and (where the machine has IPv6) an IPv6 one.
  EXPECT_EQ(m.net.clus[0]->sis.size(), 1u);
  EXPECT_EQ(m.net.clus[0]->sos.size(), 3u);
  EXPECT_EQ(m.net.clus[230]->sis.size(), v6 ? 2u : 1u);
  for (int c : clusters) {
    EXPECT_EQ(m.net.clus[c]->ptms.size(), 3u) << c;
    EXPECT_EQ(m.net.clus[c]->ps, nullptr) << c;  // closed after the third pong
    for (double t : m.net.clus[c]->ptms) EXPECT_GE(t, 0) << c;
  }
  EXPECT_NE(m.sos_ready_after_mtm, -1);
  EXPECT_TRUE(log.has(" ping time for cluster 5: "));
  EXPECT_FALSE(log.has("ipe:"));
  // No fourth ping goes out: 3 per cluster.
  for (int i = 0; i < 20; ++i) h.frame();
  EXPECT_EQ(pings.pings(), 3 * int(clusters.size()));
  auto req = web.requests();
  EXPECT_EQ(std::count(req.begin(), req.end(), "/i33628.txt"), 1);
  EXPECT_EQ(std::count(req.begin(), req.end(), "/missing.png"), 1);
}

TEST(StartupDownloads, WithoutAWebHostTheClientCarriesOn) {
  nettest::LogCapture log;
  nettest::MainHarness h;
  h.m->net.web_host_url = "http://127.0.0.1:" + std::to_string(nettest::closedPort());
  h.host.setTimeout(666, [&] { h.m->net.loadInitialData(); });
  // Filters, server list and initial data each log their failure; the button list is just absent.
  ASSERT_TRUE(h.runUntil([&] {
    std::string t = log.text();
    size_t n = 0;
    for (size_t p = t.find("ipe: download failed"); p != std::string::npos; p = t.find("ipe: download failed", p + 1)) ++n;
    return n == 3;
  }));
  EXPECT_TRUE(log.has("/i33628.txt"));
  EXPECT_TRUE(log.has("/i229668116.txt"));
  EXPECT_TRUE(log.has("/filters.txt"));
  for (int i = 0; i < 30; ++i) h.frame();
  EXPECT_TRUE(h.m->net.sos.empty());
  EXPECT_TRUE(h.m->net.clus.empty());
  EXPECT_TRUE(h.m->flt_a.empty());
  EXPECT_EQ(h.m->net.extrabtn_click_url, "");
}

TEST(StartupDownloads, DownloadsOfAMainThatIsGoneAreDropped) {
  host::HeadlessHost host;
  gpu::Scene scene;
  { wrendal::Main m(host, true, false, false, true, scene); }
  // The constructor's downloads were still waiting for their first frame.
  host.advance(100);
  host.runPollers();
  host.timers().run(host.nowMs());
  SUCCEED();
}

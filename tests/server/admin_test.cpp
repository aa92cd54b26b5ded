#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>
#include <httplib.h>

#include "server/admin_host.h"
#include "server/game_server.h"
#include "server/metrics.h"
#include "server/server_metrics.h"
#include "server/web_host.h"
#include "server/web_operator.h"

namespace server {
namespace {

std::string get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"; }
std::string post(const std::string& path, const std::string& auth = "") {
  return "POST " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n" +
         (auth.empty() ? "" : "Authorization: " + auth + "\r\n") + "\r\n";
}
int statusOf(const std::string& raw) { return raw.size() > 12 ? std::stoi(raw.substr(9, 3)) : 0; }

// What `promtool check metrics` says of a page; nullopt where promtool is not installed.
std::optional<std::string> promtoolSays(const std::string& page) {
  if (std::system("command -v promtool >/dev/null 2>&1") != 0) return std::nullopt;
  const auto dir = std::filesystem::temp_directory_path() / ("wrendal-metrics-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "page.txt", std::ios::binary) << page;
  const std::string cmd = "promtool check metrics < " + (dir / "page.txt").string() + " 2>&1";
  std::string said;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) said.append(buf, n);
    said += "exit " + std::to_string(pclose(p));
  }
  std::filesystem::remove_all(dir);
  return said;
}

TEST(Metrics, FamiliesStayTogetherAndLabelsAreEscaped) {
  MetricsText m;
  m.sample("a_total", MetricsText::Type::Counter, "first\nhelp", label("who", "x\"y\\z\nw"), 1);
  m.sample("b", MetricsText::Type::Gauge, "second", "", 2.5);
  m.sample("a_total", MetricsText::Type::Counter, "first\nhelp", label("who", "v"), 3);
  EXPECT_EQ(m.text(),
            "# HELP a_total first help\n# TYPE a_total counter\n"
            "a_total{who=\"x\\\"y\\\\z\\nw\"} 1\na_total{who=\"v\"} 3\n"
            "# HELP b second\n# TYPE b gauge\nb 2.5\n");
}

TEST(Metrics, HistogramBucketsAreCumulativeUpToTheCount) {
  DurationHistogram h;
  for (double s : {0.0001, 0.0005, 0.003, 0.02, 9.0}) h.observe(s);
  const auto r = h.read();
  EXPECT_EQ(r.count, 5u);
  EXPECT_NEAR(r.sum, 9.0236, 1e-9);
  EXPECT_EQ(r.cumulative[0], 2u);  // le 0.0005 holds its bound
  EXPECT_EQ(r.cumulative[3], 3u);  // le 0.004
  EXPECT_EQ(r.cumulative[7], 4u);  // le 0.024
  EXPECT_EQ(r.cumulative.back(), 4u);  // 9 s is only in +Inf
  MetricsText m;
  m.histogram("t_seconds", "ticks", label("s", "1"), r);
  EXPECT_NE(m.text().find("t_seconds_bucket{s=\"1\",le=\"+Inf\"} 5\n"), std::string::npos) << m.text();
  EXPECT_NE(m.text().find("t_seconds_bucket{s=\"1\",le=\"0.0005\"} 2\n"), std::string::npos) << m.text();
}

TEST(Metrics, CountersAreOnePerNameAndLabels) {
  Counter& a = counter("wrendal_test_things_total", "things", "k=\"1\"");
  Counter& b = counter("wrendal_test_things_total", "things", "k=\"2\"");
  EXPECT_NE(&a, &b);
  EXPECT_EQ(&a, &counter("wrendal_test_things_total", "things", "k=\"1\""));
  a.inc(2);
  gauge("wrendal_test_level", "a level").set(0.25);
  const std::string page = metricsPage({});
  EXPECT_NE(page.find("wrendal_test_things_total{k=\"1\"} 2\n"), std::string::npos) << page;
  EXPECT_NE(page.find("wrendal_test_level 0.25\n"), std::string::npos) << page;
}

// A game server and a web host of a real process, scraped as Prometheus would scrape them.
TEST(AdminHost, MetricsOfRealServersPassPromtool) {
  GameServerConfig g;
  g.arena.bots = 3;
  g.arena.targetSnakes = 10;
  GameServer game(g);
  ASSERT_TRUE(game.start());
  ServerConfig cfg;
  cfg.webPort = 0;
  auto registry = std::make_shared<ServerRegistry>();
  WebHost web(cfg, makeWebContent(cfg), registry);
  ASSERT_TRUE(web.start());
  Lifecycle life;
  life.set(Lifecycle::Phase::Ready);
  counter("wrendal_registration_failures_total", "announcements a web host did not take").inc();
  AdminSetup setup;
  setup.life = &life;
  setup.collectors = {processMetrics(life, "all"), gameServerMetrics(game, "127.0.0.1", 4),
                      webHostMetrics(web, registry)};
  AdminHost admin(setup);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a few ticks
  const std::string raw = admin.answerRaw(get(kMetricsPath));
  ASSERT_EQ(statusOf(raw), 200) << raw;
  const std::string page = raw.substr(raw.find("\r\n\r\n") + 4);
  for (const char* want : {"wrendal_players{", "wrendal_capacity{", "wrendal_connections{", "wrendal_bots{",
                           "wrendal_refusals_total{", "cause=\"draining\"", "wrendal_tick_seconds_bucket{",
                           "wrendal_received_bytes_total{", "wrendal_sent_bytes_total{", "wrendal_registry_servers ",
                           "wrendal_registration_failures_total ", "wrendal_ready 1"})
    EXPECT_NE(page.find(want), std::string::npos) << want << "\n" << page;
  EXPECT_EQ(page.find("cluster=\"4\"") == std::string::npos, false) << page;
  if (auto said = promtoolSays(page)) EXPECT_EQ(*said, "exit 0") << page;
  else GTEST_SKIP() << "promtool is not installed (Debian's prometheus package)";
}

TEST(AdminHost, ReadinessFollowsThePhase) {
  Lifecycle life;
  AdminSetup setup;
  setup.life = &life;
  AdminHost admin(setup);
  struct Case {
    Lifecycle::Phase phase;
    int status;
    const char* body;
  };
  for (const Case& c : {Case{Lifecycle::Phase::Starting, 503, "starting\n"}, Case{Lifecycle::Phase::Ready, 200, "ready\n"},
                        Case{Lifecycle::Phase::Draining, 503, "draining\n"},
                        Case{Lifecycle::Phase::Stopping, 503, "stopping\n"}}) {
    life.set(c.phase);
    const std::string raw = admin.answerRaw(get(kReadyPath));
    EXPECT_EQ(statusOf(raw), c.status) << raw;
    EXPECT_EQ(raw.substr(raw.size() - std::strlen(c.body)), c.body);
    EXPECT_EQ(statusOf(admin.answerRaw(get(kHealthPath))), 200) << "alive whatever the phase";
  }
}

TEST(AdminHost, HealthFailsWhileACheckFindsAProblem) {
  AdminHost admin(AdminSetup{});
  std::string problem;
  admin.addHealthCheck([&problem] { return problem; });
  EXPECT_EQ(statusOf(admin.answerRaw(get(kHealthPath))), 200);
  problem = "game server on port 1 has not ticked for 9 s";
  const std::string raw = admin.answerRaw(get(kHealthPath));
  EXPECT_EQ(statusOf(raw), 503);
  EXPECT_NE(raw.find(problem), std::string::npos) << raw;
}

TEST(AdminHost, StalledGameThreadIsFound) {
  GameServerConfig g;
  g.arena.bots = 0;
  g.arena.targetSnakes = 0;
  GameServer game(g);
  ASSERT_TRUE(game.start());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(stalledGameServer(game, steadyMs(), 5000), "");
  // the game thread held up in a task, as a stuck tick would hold it
  std::promise<void> release;
  std::thread hold([&] { game.withArena([&](Arena&) { release.get_future().wait(); }); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_NE(stalledGameServer(game, steadyMs(), 200), "");
  release.set_value();
  hold.join();
}

TEST(AdminHost, DrainIsAskedOnceAndNeedsTheTokenBeyondLoopback) {
  struct Case {
    const char* bind;
    const char* auth;
    int status;
    bool asked;
  };
  for (const Case& c : {Case{"127.0.0.1", "", 202, true}, Case{"0.0.0.0", "", 403, false},
                        Case{"0.0.0.0", "Bearer wrong", 403, false}, Case{"0.0.0.0", "Bearer s3cret", 202, true}}) {
    Lifecycle life;
    AdminSetup setup;
    setup.bind = c.bind;
    setup.token = "s3cret";
    setup.life = &life;
    AdminHost admin(setup);
    EXPECT_EQ(statusOf(admin.answerRaw(post(kDrainPath, c.auth))), c.status) << c.bind << " " << c.auth;
    EXPECT_EQ(life.drainAsked(), c.asked) << c.bind << " " << c.auth;
    EXPECT_EQ(statusOf(admin.answerRaw(get(kDrainPath))), 404) << "a GET never drains";
  }
}

TEST(AdminHost, StatusPagesLiveHereAndNotOnTheWebPort) {
  auto registry = std::make_shared<ServerRegistry>();
  registry->update(ServerStatus{"10.0.0.2", 8500, 1, {}, {}}, ServerRegistry::Source::Local, registryNowMs(), 1000);
  AdminSetup setup;
  setup.registry = registry;
  AdminHost admin(setup);
  const std::string json = admin.answerRaw(get(kStatusJsonPath));
  EXPECT_EQ(statusOf(json), 200);
  EXPECT_NE(json.find("\"10.0.0.2\""), std::string::npos) << json;
  EXPECT_EQ(statusOf(admin.answerRaw(get(kStatusPath))), 200);

  ServerConfig cfg;
  cfg.webPort = 0;
  WebHost web(cfg, makeWebContent(cfg), registry);
  for (const char* path : {kStatusPath, kStatusJsonPath}) EXPECT_EQ(statusOf(web.answerRaw(get(path))), 404) << path;
  // a game process has no registry: no status pages
  EXPECT_EQ(statusOf(AdminHost(AdminSetup{}).answerRaw(get(kStatusJsonPath))), 404);
}

TEST(AdminHost, LoopbackAddresses) {
  for (const char* a : {"127.0.0.1", "127.9.8.7", "::1"}) EXPECT_TRUE(isLoopback(a)) << a;
  for (const char* a : {"0.0.0.0", "10.0.0.1", "::", "128.0.0.1", "localhost", ""}) EXPECT_FALSE(isLoopback(a)) << a;
}

}  // namespace
}  // namespace server

// The fleet's list in a real etcd: the gateway client's encodings and failover, game servers that
// keep their records on leases, and a web host's mirror that follows them and refuses bad records.
// Skipped where etcd is not installed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "base/log.h"
#include "server/announcer.h"
#include "server/etcd_client.h"
#include "server/etcd_registry.h"
#include "server/game_server.h"
#include "server/web_operator.h"

namespace server {
namespace {

using namespace std::chrono_literals;

// Needs no etcd process and so no fixture: it runs even where the tests below are skipped.
TEST(EtcdClient, Base64AndRangeEndsAndEndpointLists) {
  // Lengths 0 to 4 go through each padding case of base64. The last string is given its length
  // because its first byte is a NUL, which would otherwise end it.
  for (const std::string& s : std::vector<std::string>{"", "f", "fo", "foo", "foob", "/wrendal/servers/10.0.0.2/8500",
                                                       std::string("\0\xff\x80", 3)})
    EXPECT_EQ(base64Decode(base64Encode(s)), s);
  EXPECT_EQ(base64Encode("foob"), "Zm9vYg==");
  // In order: a length that is no multiple of 4, padding in the middle, too much padding twice,
  // then a space and a newline, which some decoders skip.
  for (const char* bad : {"Zm9", "Zm9v=g==", "Z===", "Zm9vY===", "Zm 9", "Zm9v\n"})
    EXPECT_FALSE(base64Decode(bad)) << bad;
  // A prefix is read as a half-open range, so its end is the prefix with the last byte raised by
  // one: '/' (0x2f) becomes '0' (0x30).
  EXPECT_EQ(prefixEnd("/a/"), "/a0");
  // 0xff cannot be raised, so it is dropped and the byte before it goes up instead.
  EXPECT_EQ(prefixEnd(std::string("a\xff", 2)), "b");

  std::vector<std::string> e;
  ASSERT_TRUE(parseEtcdUrl("etcd://10.0.0.1:2379,10.0.0.2:2379,db.example:12379", e));
  EXPECT_EQ(e, (std::vector<std::string>{"10.0.0.1:2379", "10.0.0.2:2379", "db.example:12379"}));
  // The whole list is refused if one entry is bad: each needs a host and a port from 1 to 65535,
  // with no user, path or trailing comma.
  for (const char* bad : {"http://10.0.0.1:2379", "etcd://", "etcd://10.0.0.1", "etcd://10.0.0.1:2379,",
                          "etcd://:2379", "etcd://h:0", "etcd://h:99999", "etcd://u@h:1", "etcd://h:1/x"})
    EXPECT_FALSE(parseEtcdUrl(bad, e)) << bad;
}

// Binds to port 0 on loopback, where the kernel picks a free port, and reads the number back. The
// socket is closed again, so etcd can bind the port, or nobody listens there when a test wants a
// dead endpoint.
int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), len);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// One etcd member of our own, in a folder of its own.
struct EtcdFixture : ::testing::Test {
  // Stays -1 when the test is skipped before the fork. TearDown must then not call kill, since
  // kill(-1) signals every process it may.
  pid_t pid = -1;
  int port = 0;
  std::string dir, logPath;
  std::shared_ptr<ServerRegistry> registry = std::make_shared<ServerRegistry>();

  void SetUp() override {
    // A skip leaves SetUp here and the test body does not run, but TearDown still does, with dir
    // empty and pid -1.
    if (::access("/usr/bin/etcd", X_OK) != 0) GTEST_SKIP() << "etcd is not installed (scripts/install-deps)";
    dir = ::testing::TempDir() + "etcd-test-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    logPath = dir + "/wrendal.log";
    base::setLogFile(logPath);
    port = freePort();
    const int peer = freePort();
    const std::string client = "http://127.0.0.1:" + std::to_string(port);
    const std::string peers = "http://127.0.0.1:" + std::to_string(peer);
    pid = ::fork();
    // The child must never return into the test runner: it becomes etcd, or leaves through _exit,
    // which runs none of the parent's exit handlers.
    if (pid == 0) {
      std::freopen((dir + "/etcd.log").c_str(), "w", stderr);
      ::execl("/usr/bin/etcd", "etcd", "--data-dir", (dir + "/data").c_str(), "--listen-client-urls", client.c_str(),
              "--advertise-client-urls", client.c_str(), "--listen-peer-urls", peers.c_str(),
              "--initial-advertise-peer-urls", peers.c_str(), "--initial-cluster", ("default=" + peers).c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Up to 100 tries 50 ms apart, so about five seconds for etcd to report itself healthy.
    for (int i = 0; i < 100; ++i) {
      httplib::Client http("127.0.0.1", port);
      if (auto res = http.Get("/health"); res && res->status == 200) return;
      std::this_thread::sleep_for(50ms);
    }
    FAIL() << "etcd did not come up";
  }
  void TearDown() override {
    // Logging leaves the folder first, and etcd is killed and reaped, before the folder is
    // deleted; a live etcd could still write into it.
    base::setLogFile("");
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  EtcdSettings settings() const {
    EtcdSettings s;
    s.endpoints = {"127.0.0.1:" + std::to_string(port)};
    return s;
  }
  std::string log() const {
    std::ifstream in(logPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Waits until the list holds n servers; false after the time is up.
  bool waitForListed(size_t n, std::chrono::milliseconds upTo) {
    const auto end = Clock::now() + upTo;
    while (registry->listed(registryNowMs()).size() != n)
      if (Clock::now() > end) return false;
      else std::this_thread::sleep_for(20ms);
    return true;
  }
};

TEST_F(EtcdFixture, ServersKeepTheirRecordsOnLeasesAndTheMirrorFollows) {
  GameServerConfig g;
  g.arena.bots = 0;
  // An unusual capacity, so that the check of 7 below shows the number came through etcd from
  // these servers.
  g.maxClients = 7;
  GameServer a(g), b(g);
  ASSERT_TRUE(a.start());
  ASSERT_TRUE(b.start());
  // a dead member first: every call goes on to the live one
  EtcdSettings s = settings();
  // Nobody listens on this port, so a connection is refused at once. The copy s goes to both the
  // mirror and the announcer, so both have to fail over.
  s.endpoints.insert(s.endpoints.begin(), "127.0.0.1:" + std::to_string(freePort()));
  EtcdMirror mirror(s, registry);
  mirror.start();
  // Checked without waiting: start() returns only after the first read of the list.
  EXPECT_TRUE(mirror.synced());
  // Beats of 500 ms give leases of 1500 ms; the 2500 ms sleep below outlasts one that is not
  // renewed.
  Announcer announcer({{&a, "127.0.0.1", 3}, {&b, "127.0.0.1", 4}},
                      [s] { return std::make_unique<EtcdAnnounceChannel>(s); }, "etcd", 500);
  announcer.start();
  EXPECT_TRUE(announcer.lastAccepted());
  ASSERT_TRUE(waitForListed(2, 2s));
  auto live = registry->live(registryNowMs());
  EXPECT_EQ(live[0].source, ServerRegistry::Source::Shared);
  EXPECT_EQ(live[0].status.stats.capacity, 7);
  // renewals keep them well past their lease of three beats
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(registry->listed(registryNowMs()).size(), 2u);
  // a second web host reads the same list from scratch
  auto other = std::make_shared<ServerRegistry>();
  EtcdMirror second(settings(), other);
  second.start();
  EXPECT_EQ(other->listed(registryNowMs()).size(), 2u);
  announcer.stop();
  EXPECT_TRUE(waitForListed(0, 500ms)) << "signing off revokes the lease at once";

  // a server that stops beating without a word: gone when its lease ends (three beats of 500 ms)
  EtcdAnnounceChannel silent(settings());
  ServerStatus st;
  st.address = "10.9.0.1";
  st.port = 8500;
  st.stats.capacity = 10;
  // A single beat and no more. The channel stays alive to the end of the test, so only the lease
  // can take the record away.
  ASSERT_EQ(silent.announce(st, 500, Clock::now() + 1s), 200);
  ASSERT_TRUE(waitForListed(1, 1s));
  // Taken once the record is listed, slightly after the lease began, so the lower bound below is
  // 1000 ms and not the full 1500.
  const auto put = Clock::now();
  ASSERT_TRUE(waitForListed(0, 5s));
  EXPECT_GT(Clock::now() - put, 1000ms) << "dropped before its lease ended";
  EXPECT_TRUE(other->listed(registryNowMs()).empty());
}

TEST_F(EtcdFixture, RecordsThatDoNotHoldAreSkippedWithALine) {
  registry->allowOnly(*parseCidrs("10.1.0.0/16"));
  EtcdClient etcd(settings());
  // One point in time shared by all the direct etcd calls of this test, not a second for each.
  const auto by = Clock::now() + 1s;
  const std::string good = R"({"address":"10.1.0.2","port":8500,"cluster":1,"players":3,"capacity":300})";
  const std::string prefix = settings().prefix;
  ASSERT_TRUE(etcd.put(prefix + "10.1.0.2/8500", good, 0, by));
  ASSERT_TRUE(etcd.put(prefix + "10.1.0.3/8500", "{not json", 0, by));
  // a record that speaks for a server its key does not name: a user granted one key could list any address
  ASSERT_TRUE(etcd.put(prefix + "10.1.0.4/8500", good, 0, by));
  ASSERT_TRUE(etcd.put(prefix + "192.0.2.1/8500",
                       R"({"address":"192.0.2.1","port":8500,"cluster":1,"players":3,"capacity":300})", 0, by));
  ASSERT_TRUE(etcd.put(prefix + "10.1.0.5/8500", R"({"address":"10.1.0.5","port":8500,"cluster":1})", 0, by));
  // Started after the five puts, so those records come in through its first read; the later ones
  // come through the watch.
  EtcdMirror mirror(settings(), registry);
  mirror.start();
  auto check = [&] {
    auto list = registry->listed(registryNowMs());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (proto::ServerListRecord{"10.1.0.2", 8500, 3, 1}));
  };
  check();
  // the same through the watch
  ASSERT_TRUE(etcd.put(prefix + "10.1.0.6/8500", R"([1,2])", 0, by));
  ASSERT_TRUE(etcd.put(prefix + "10.1.0.7/8500", good, 0, by));
  // This key was never put; removing it must change nothing.
  ASSERT_TRUE(etcd.remove(prefix + "10.1.0.9/8500", by));
  // The good record goes last on purpose: etcd delivers watch events in order, so once two servers
  // are listed the bad ones before it have been handled.
  ASSERT_TRUE(etcd.put(prefix + "10.1.0.8/8500",
                       R"({"address":"10.1.0.8","port":8500,"cluster":2,"players":0,"capacity":1})", 0, by));
  ASSERT_TRUE(waitForListed(2, 1s));
  ASSERT_TRUE(etcd.remove(prefix + "10.1.0.8/8500", by));
  ASSERT_TRUE(waitForListed(1, 1s));
  check();
  const std::string text = log();
  // The quotes around players carry backslashes because the log writes the reason as a quoted,
  // escaped value.
  for (const char* why : {"not a JSON object", "the record names another server", "outside --allow-advertise",
                          "missing \\\"players\\\""})
    EXPECT_NE(text.find(why), std::string::npos) << why << "\n" << text;
}

}  // namespace
}  // namespace server

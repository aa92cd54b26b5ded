// The web host's registry of game servers: renewal and expiry, what the server list shows, the
// registration body's checks, the shared token over real HTTP, and a game server's announcer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "base/log.h"
#include "server/announcer.h"
#include "server/game_server.h"
#include "server/metrics.h"
#include "server/registration_keys.h"
#include "server/registry.h"
#include "server/web_host.h"
#include "server/web_operator.h"

namespace server {
namespace {

// Checks the registry at three levels: calls with made-up clock values, the parsers for bodies,
// files, keys and URLs, and real HTTP over loopback with running game servers and announcers. In
// the HTTP tests the web host and the test share one registry, so a registration posted through
// the host can be seen both in the served list and directly in the registry. The host's log goes
// to a file that the tests read back to prove that tokens and secrets stay out of it. This helper
// fills in just the fields that listing needs and leaves the others at their defaults.
ServerStatus status(const std::string& ip, int port, int cluster, int players, int capacity) {
  ServerStatus s;
  s.address = ip;
  s.port = port;
  s.cluster = cluster;
  s.stats.players = players;
  s.stats.capacity = capacity;
  return s;
}

// Time is passed in as plain milliseconds, so expiry is tested without sleeping. An entry lasts
// three of its own intervals after its last update.
TEST(ServerRegistry, RenewedServersStayAndSilentOnesAreDroppedAfterMissedBeats) {
  ServerRegistry r;
  r.update(status("10.0.0.2", 8500, 0, 3, 100), ServerRegistry::Source::Registered, 0, 1000);
  r.update(status("10.0.0.3", 8500, 1, 0, 100), ServerRegistry::Source::Registered, 0, 1000);
  // A static entry has no beat to miss: with interval 0 it must still be there at 1e9.
  r.update(status("10.0.0.9", 8600, 4, 0, 0), ServerRegistry::Source::Static, 0, 0);
  // the first renews every second; the second falls silent
  for (int t = 1000; t <= 2900; t += 950)
    r.update(status("10.0.0.2", 8500, 0, 4, 100), ServerRegistry::Source::Registered, t, 1000);
  EXPECT_EQ(r.live(2999).size(), 3u) << "still within three beats";
  // The second server was last heard at 0 and ran out at 3 * 1000 = 3000. The first renewed at
  // 1000, 1950 and 2900, so it holds until about 5900.
  auto left = r.live(3001);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].status.address, "10.0.0.2");
  // The count was 3 at first and the renewals said 4, so a renewal replaces the figures as well as
  // the expiry time.
  EXPECT_EQ(left[0].status.stats.players, 4);
  EXPECT_EQ(left[1].source, ServerRegistry::Source::Static) << "static servers never expire";
  // By now the first server has run out too, and the static one is left alone.
  EXPECT_EQ(r.live(1e9).size(), 1u);
  // a silent server that comes back is listed again
  r.update(status("10.0.0.3", 8500, 1, 0, 100), ServerRegistry::Source::Registered, 1e9, 1000);
  EXPECT_EQ(r.live(1e9).size(), 2u);
  // An entry is found by address and port together. The result tells whether there was one to
  // remove, so a second sign-off gives false.
  EXPECT_TRUE(r.remove("10.0.0.3", 8500));
  EXPECT_FALSE(r.remove("10.0.0.3", 8500));
}

TEST(ServerRegistry, ListsServersWithRoomWithTheirPlayerCounts) {
  ServerRegistry r;
  r.update(status("10.0.0.2", 8500, 0, 7, 300), ServerRegistry::Source::Local, 0, 1000);
  // 300 players of 300 leaves no room, so this one must be missing from the list although it is
  // live.
  r.update(status("10.0.0.2", 8501, 0, 300, 300), ServerRegistry::Source::Local, 0, 1000);  // full
  r.update(status("10.0.0.3", 8500, 1, 0, 300), ServerRegistry::Source::Local, 0, 1000);
  // a static server that registers too: the live figures replace the file's
  r.update(status("10.0.0.4", 9000, 2, 0, 0), ServerRegistry::Source::Static, 0, 0);
  r.update(status("10.0.0.4", 9000, 2, 12, 50), ServerRegistry::Source::Registered, 0, 1000);
  // The file's entry is put in again after the live one. It must not win by being later: the 12
  // players reported by the server itself are expected below.
  r.update(status("10.0.0.4", 9000, 2, 0, 0), ServerRegistry::Source::Static, 0, 0);
  auto list = r.listed(10);
  ASSERT_EQ(list.size(), 3u);
  // The record's fields run address, port, players, cluster, while status() takes the cluster
  // before the players.
  EXPECT_EQ(list[0], (proto::ServerListRecord{"10.0.0.2", 8500, 7, 0}));
  EXPECT_EQ(list[1], (proto::ServerListRecord{"10.0.0.3", 8500, 0, 1}));
  EXPECT_EQ(list[2], (proto::ServerListRecord{"10.0.0.4", 9000, 12, 2}));
  // and the list still encodes (the client decodes exactly this)
  auto text = proto::encodeServerList(list, false);
  ASSERT_TRUE(text);
  EXPECT_EQ(proto::decodeServerList(*text, false), list);
}

// The entries share one address and differ by port, so each takes a slot of its own. The interval
// of 60000 keeps them all live, so no slot comes free through expiry during the test.
TEST(ServerRegistry, RefusesToGrowWithoutEnd) {
  ServerRegistry r;
  for (size_t i = 0; i < ServerRegistry::kMaxEntries; ++i)
    ASSERT_TRUE(r.update(status("10.1.0.1", int(1000 + i), 0, 0, 1), ServerRegistry::Source::Registered, 0, 60000));
  // A new address at the limit is refused through the return value. The next call names an entry
  // that already exists, which takes no new slot and so has to work even when the registry is
  // full.
  EXPECT_FALSE(r.update(status("10.1.0.2", 1000, 0, 0, 1), ServerRegistry::Source::Registered, 0, 60000));
  EXPECT_TRUE(r.update(status("10.1.0.1", 1000, 0, 5, 9), ServerRegistry::Source::Registered, 1, 60000))
      << "renewals still go through";
}

// The parser gives back a status or nothing, and writes the beat interval and the reason for a
// refusal through its last two arguments. The second argument is the peer's address, used when the
// body names none.
TEST(Registration, BodiesAreCheckedFieldByField) {
  const std::string good = R"({"port":8500,"cluster":1,"players":2,"capacity":300})";
  int interval = 0;
  std::string error;
  auto s = parseRegistration(good, "10.9.0.7", interval, error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->address, "10.9.0.7") << "no address: the sender's own";
  // "any address", however it is spelled, is never listed: the sender's own stands in
  for (const char* any : {"0.0.0.0", "00.0.0.0", "0.000.0.0"}) {
    auto w = parseRegistration(R"({"address":")" + std::string(any) + R"(","port":8500,"cluster":1,"players":2,"capacity":300})",
                               "10.9.0.7", interval, error);
    ASSERT_TRUE(w) << any << ": " << error;
    EXPECT_EQ(w->address, "10.9.0.7") << any;
  }
  // Leading zeros are dropped and the parts are read as decimal: 010 becomes 10, not the octal 8.
  // Servers are matched by address, so one server should not appear under two spellings.
  auto padded = parseRegistration(R"({"address":"010.0.0.02","port":8500,"cluster":1,"players":2,"capacity":300})",
                                  "10.9.0.7", interval, error);
  ASSERT_TRUE(padded) << error;
  EXPECT_EQ(padded->address, "10.0.0.2") << "written the way the list spells it";
  // None of the bodies so far carried interval_ms, so this is the default, written over the 0 that
  // the variable started with.
  EXPECT_EQ(interval, 3000);
  // what an announcer writes comes back whole
  ServerStatus full = status("10.0.0.2", 8501, 3, 9, 40);
  full.stats.bots = 11;
  full.stats.refused = 5;
  full.stats.tickP99Ms = 2.5;
  full.rate.outPerSec = 1234.5;
  full.stats.uptimeMs = 61000;
  auto back = parseRegistration(registrationBody(full, 1500), "10.9.0.7", interval, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->address, "10.0.0.2");
  EXPECT_EQ(back->stats.bots, 11);
  EXPECT_EQ(back->stats.refused, 5u);
  EXPECT_DOUBLE_EQ(back->rate.outPerSec, 1234.5);
  EXPECT_DOUBLE_EQ(back->stats.uptimeMs, 61000);
  EXPECT_EQ(interval, 1500);

  // Past the first three, which are not JSON objects at all, each body has one thing wrong, so a
  // refusal points at one rule. The capacity 18446744073709551615 is the largest unsigned 64-bit
  // number and would turn into -1 if it were simply narrowed to a signed int.
  const char* bad[] = {
      "",
      "not json",
      "[1,2]",
      R"({"cluster":1,"players":2,"capacity":300})",                          // no port
      R"({"port":"8500","cluster":1,"players":2,"capacity":300})",            // port as text
      R"({"port":70000,"cluster":1,"players":2,"capacity":300})",
      R"({"port":8500.5,"cluster":1,"players":2,"capacity":300})",
      R"({"port":8500,"cluster":256,"players":2,"capacity":300})",
      R"({"port":8500,"cluster":1,"players":-1,"capacity":300})",
      R"({"port":8500,"cluster":1,"players":2,"capacity":0})",
      R"({"port":8500,"cluster":1,"players":2,"capacity":18446744073709551615})",
      R"({"port":8500,"cluster":1,"players":2,"capacity":300,"interval_ms":5})",
      R"({"port":8500,"cluster":1,"players":2,"capacity":300,"tick_p99_ms":-3})",
      R"({"port":8500,"cluster":1,"players":2,"capacity":300,"bytes_out_per_s":1e300})",
      R"({"address":"game.example","port":8500,"cluster":1,"players":2,"capacity":300})",
      R"({"address":"::1","port":8500,"cluster":1,"players":2,"capacity":300})",
      R"({"address":7,"port":8500,"cluster":1,"players":2,"capacity":300})",
  };
  for (const char* body : bad) {
    // Cleared for each body, since a message left from the one before would let the check for a
    // reason pass when none was written.
    error.clear();
    EXPECT_FALSE(parseRegistration(body, "10.9.0.7", interval, error)) << body;
    EXPECT_FALSE(error.empty()) << body;
  }
  // a peer address that is not IPv4 cannot stand in for a missing one
  EXPECT_FALSE(parseRegistration(good, "::1", interval, error));
  // A socket that serves both IPv4 and IPv6 reports an IPv4 peer in this mapped form. The IPv4
  // part is taken out, so such a sender can still leave its address out of the body.
  auto mapped = parseRegistration(good, "::ffff:10.9.0.8", interval, error);
  ASSERT_TRUE(mapped) << error;
  EXPECT_EQ(mapped->address, "10.9.0.8");
}

TEST(Registration, StaticServersFileSkipsLinesItCannotRead) {
  // A line holds address, port and cluster, and # starts a comment anywhere in it. A bad line
  // costs only itself: the last one is still read after four that are skipped.
  auto list = parseStaticServers("# our other region\n"
                                 "10.0.0.5 8500 3\n"
                                 "\n"
                                 "10.0.0.6 8500\n"           // no cluster
                                 "10.0.0.7 8500 3 extra\n"
                                 "10.0.0.8 99999 3\n"
                                 "server.example 8500 3\n"
                                 "  10.0.0.9   8501  4  # spaces and a comment\n",
                                 "servers.txt");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].address, "10.0.0.5");
  EXPECT_EQ(list[1].port, 8501);
  EXPECT_EQ(list[1].cluster, 4);
}

// The wrong headers cover a token cut short, one with a character too many, a change of case in
// the scheme or the token, and a missing scheme.
TEST(Registration, TokenIsComparedWhole) {
  EXPECT_TRUE(tokenMatches("Bearer s3cret", "s3cret"));
  for (const char* h : {"", "Bearer ", "Bearer s3cre", "Bearer s3cret2", "bearer s3cret", "s3cret", "Bearer S3cret"})
    EXPECT_FALSE(tokenMatches(h, "s3cret")) << h;
  // With an empty token, a plain comparison would find "Bearer " equal to itself and let the
  // caller in, so this case needs a refusal of its own.
  EXPECT_FALSE(tokenMatches("Bearer ", "")) << "no token configured: nobody registers";
}

// A file that cannot be opened reads as an empty string, in which no secret would be found either.
// The tests therefore look for an expected event in the log before they check that a secret is
// absent.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct WebHostFixture : ::testing::Test {
  const std::string token = "tok-7f3a9c1e55";
  // one file per process: ctest runs the fixture's tests side by side
  std::string logPath = ::testing::TempDir() + "registry_test-" + std::to_string(::getpid()) + ".log";
  // Shared so that the test can look at the entries directly, and so that a second web host can be
  // set on the same ones.
  std::shared_ptr<ServerRegistry> registry = std::make_shared<ServerRegistry>();
  std::unique_ptr<WebHost> web;

  // The old log is removed and the new one set before the host exists, so the file holds this
  // test's lines only and includes what the host writes while starting. Port 0 lets the system
  // pick a free port, which web->port() then tells. If the start fails, the assertion keeps the
  // test body from running.
  void SetUp() override {
    std::remove(logPath.c_str());
    base::setLogFile(logPath);
    ServerConfig cfg;
    cfg.webPort = 0;
    cfg.token = token;
    web = std::make_unique<WebHost>(cfg, makeWebContent(cfg), registry);
    ASSERT_TRUE(web->start());
  }
  // The host goes first, so whatever it logs while shutting down still lands in this test's file.
  void TearDown() override {
    web.reset();
    base::setLogFile("");
  }
  // An empty auth sends no Authorization header at all, which is a different case from a header
  // with a wrong value. The result tests false when no response came back.
  httplib::Result post(const std::string& path, const std::string& auth, const std::string& body) {
    httplib::Client http("127.0.0.1", web->port());
    httplib::Headers h;
    if (!auth.empty()) h.emplace("Authorization", auth);
    return http.Post(path, h, body, "application/json");
  }
  // Reads the list over HTTP the way a client does. A failed request also gives an empty list, so
  // an empty result alone does not show that the host answered.
  std::vector<proto::ServerListRecord> list() {
    httplib::Client http("127.0.0.1", web->port());
    auto res = http.Get("/i33628.txt");
    return res ? proto::decodeServerList(res->body, false) : std::vector<proto::ServerListRecord>{};
  }
};

TEST_F(WebHostFixture, OnlyTheSharedTokenRegistersAndItNeverReachesTheLog) {
  const std::string body = R"({"address":"10.0.0.2","port":8500,"cluster":1,"players":2,"capacity":300})";
  // The third value is the real token without its last character, and the last one uses another
  // scheme.
  for (const char* auth : {"", "Bearer wrong", "Bearer tok-7f3a9c1e5", "Basic dG9rOnRvaw=="}) {
    auto res = post(kRegisterPath, auth, body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403) << auth;
  }
  EXPECT_TRUE(list().empty());

  auto ok = post(kRegisterPath, "Bearer " + token, body);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(list(), (std::vector<proto::ServerListRecord>{{"10.0.0.2", 8500, 2, 1}}));
  // The token is right but the body lacks fields, so the answer is 400 and not 403: the two kinds
  // of refusal can be told apart.
  EXPECT_EQ(post(kRegisterPath, "Bearer " + token, "{\"port\":1}")->status, 400);
  // signing off needs the token too
  EXPECT_EQ(post(kUnregisterPath, "Bearer nope", body)->status, 403);
  EXPECT_EQ(list().size(), 1u);
  // A sign-off takes the same body as a registration.
  EXPECT_EQ(post(kUnregisterPath, "Bearer " + token, body)->status, 200);
  EXPECT_TRUE(list().empty());

  const std::string log = readFile(logPath);
  EXPECT_NE(log.find("event=registration_refused"), std::string::npos) << log;
  // The search is for the shortened guess, which is also the start of the real token, so one
  // search covers both.
  EXPECT_EQ(log.find("tok-7f3a9c1e5"), std::string::npos) << "the token (or a guess at it) is in the log";
}

TEST_F(WebHostFixture, AGameServerAnnouncesItselfRenewsAndSignsOff) {
  GameServerConfig g;
  g.arena.bots = 3;
  g.maxClients = 42;
  GameServer game(g);
  ASSERT_TRUE(game.start());
  // The beat is 200 ms, so an entry that is not renewed is gone after 600 ms.
  Announcer a({{&game, "127.0.0.1", 5}}, "http://127.0.0.1:" + std::to_string(web->port()), token, 200);
  a.start();
  // start() makes the first announcement itself, so the outcome is known here without waiting for
  // a beat.
  EXPECT_TRUE(a.lastAccepted());
  auto l = list();
  ASSERT_EQ(l.size(), 1u);
  // The arena has three bots and the record still says 0 players: bots are not counted as players.
  EXPECT_EQ(l[0], (proto::ServerListRecord{"127.0.0.1", game.port(), 0, 5}));
  auto entries = registry->live(registryNowMs());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].status.stats.capacity, 42);
  // renewals keep it past three missed beats' worth of time
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  EXPECT_EQ(list().size(), 1u);
  a.stop();
  EXPECT_TRUE(list().empty()) << "a stopped server signs off at once";

  // the wrong token: refused, and the announcer says so in the log, without the token
  Announcer wrong({{&game, "127.0.0.1", 5}}, "http://127.0.0.1:" + std::to_string(web->port()), "guess-123", 200);
  wrong.start();
  EXPECT_FALSE(wrong.lastAccepted());
  wrong.stop();
  EXPECT_TRUE(list().empty());
  const std::string log = readFile(logPath);
  EXPECT_NE(log.find("event=register_failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("guess-123"), std::string::npos);
}

// A registry that takes connections and never answers: the kernel accepts them, nobody reads.
struct SilentPeer {
  int fd = -1, port = 0;
  // Binding to port 0 lets the system choose, and getsockname reads the choice back. Connections
  // complete in the listen queue, so a caller gets through and then waits for a reply until its
  // own time limit. A closed port would refuse at once and would not test the waiting.
  SilentPeer() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), len);
    ::listen(fd, 64);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~SilentPeer() { ::close(fd); }
};

TEST_F(WebHostFixture, ManyServersRegisterAndSignOffTogetherWithinOneDeadline) {
  // The announced entries hold plain pointers to these servers. Declared first, the servers are
  // destroyed last, after the announcers that use them, and holding them by unique_ptr keeps their
  // addresses fixed while the vector grows.
  std::vector<std::unique_ptr<GameServer>> games;
  std::vector<AnnouncedServer> announced;
  for (int i = 0; i < 8; ++i) {
    GameServerConfig g;
    g.arena.bots = 0;
    games.push_back(std::make_unique<GameServer>(g));
    ASSERT_TRUE(games.back()->start());
    announced.push_back({games.back().get(), "127.0.0.1", i});
  }
  using std::chrono::steady_clock;
  // The 400 ms on top of the deadline leaves room for thread scheduling.
  const auto limit = Announcer::kDeadline + std::chrono::milliseconds(400);
  {
    // one after another, eight silent calls would take many times the deadline
    SilentPeer silent;
    Counter& failures = counter("wrendal_registration_failures_total", "", "cause=\"unreachable\"");
    // The counter is looked up by name and may already have been raised by another test in this
    // process, so only the difference is checked.
    const uint64_t failedBefore = failures.value();
    Announcer a(announced, "http://127.0.0.1:" + std::to_string(silent.port), token, 200);
    auto t0 = steady_clock::now();
    a.start();
    EXPECT_LT(steady_clock::now() - t0, limit) << "start waited for each server in turn";
    EXPECT_FALSE(a.lastAccepted());
    EXPECT_EQ(failures.value() - failedBefore, 8u) << "each server's failed announcement is counted";
    t0 = steady_clock::now();
    a.stop();
    EXPECT_LT(steady_clock::now() - t0, limit) << "stop waited for each server in turn";
  }
  EXPECT_NE(readFile(logPath).find("event=register_failed"), std::string::npos);
  // the same eight against a web host that answers: all listed, all gone at once on stop
  Announcer a(announced, "http://127.0.0.1:" + std::to_string(web->port()), token, 200);
  a.start();
  // start() gives up waiting at its deadline; on a loaded machine the last few may land just after
  for (int i = 0; i < 100 && list().size() < 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(list().size(), 8u);
  EXPECT_TRUE(a.lastAccepted());
  // Longer than three beats of 200 ms, so the first announcements alone would have expired by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(list().size(), 8u) << "the beats renew every server";
  a.stop();
  EXPECT_TRUE(list().empty());
}

TEST(Keyring, KeyFilesSkipLinesThatDoNotHoldAKey) {
  // Only the first g1 line and the g2 line hold: g3's secret is too short, g4 has a prefix length
  // over 32, the second g1 repeats an id, g5 has a field too many and g6 has no secret.
  const Keyring k = Keyring::parse(
      "# id secret networks\n"
      "g1 0123456789abcdef 10.0.0.0/24,10.0.1.7\n"
      "g2 0123456789abcdefXY\n"
      "g3 short\n"
      "g4 0123456789abcdef 10.0.0.0/33\n"
      "g1 fedcba9876543210\n"
      "g5 0123456789abcdef 10.0.0.0/8 extra\n"
      "g6\n",
      "keys.txt");
  EXPECT_EQ(k.size(), 2u);
  ASSERT_TRUE(k.find("g1"));
  EXPECT_EQ(k.find("g1")->secret, "0123456789abcdef") << "the first key of an id stays";
  EXPECT_EQ(k.find("g1")->networks.size(), 2u);
  EXPECT_TRUE(k.find("g2") && k.find("g2")->networks.empty());
}

TEST_F(WebHostFixture, SignedRegistrationsHoldOnlyInTheirWindowAndForTheirKeysNetworks) {
  const std::string secret1 = "s1-0123456789abcdef", secret2 = "s2-0123456789abcdef";
  auto keys = std::make_shared<Keyring>(
      Keyring::parse("g1 " + secret1 + " 10.0.0.0/24\ng2 " + secret2 + "\n", "keys.txt"));
  // This limit sits in the registry, so it binds both web hosts and comes on top of the networks
  // of a key. An address has to pass both.
  registry->allowOnly(*parseCidrs("10.0.0.0/16,192.0.2.0/28"));
  // a second web host on the same registry, with the keys
  ServerConfig cfg;
  cfg.webPort = 0;
  cfg.token = token;
  WebHost signedWeb(cfg, makeWebContent(cfg), registry);
  signedWeb.useKeys(keys);
  ASSERT_TRUE(signedWeb.start());

  auto body = [](const std::string& ip) {
    return R"({"address":")" + ip + R"(","port":8500,"cluster":1,"players":2,"capacity":300})";
  };
  // Taken once for all cases. The 5 s beyond the window keep the outer cases clear of its edge: as
  // the test runs, the one from the future drifts towards the window and has that long before it
  // would be accepted.
  const int64_t now = unixNowS();
  // The path here is the one that is signed, while the request itself goes to kRegisterPath in
  // every case. Keeping signedBody and sentBody apart lets a case change the body after signing.
  struct Case {
    const char* what;
    std::string id, secret, path, signedBody, sentBody;
    int64_t at;
    int status;
  };
  const std::string a = body("10.0.0.2"), far = body("10.0.9.9");
  const Case cases[] = {
      {"signed by its key", "g1", secret1, kRegisterPath, a, a, now, 200},
      {"a little late", "g1", secret1, kRegisterPath, a, a, now - 20, 200},
      {"outside its key's networks", "g1", secret1, kRegisterPath, far, far, now, 403},
      {"another key may list it", "g2", secret2, kRegisterPath, far, far, now, 200},
      {"outside --allow-advertise", "g2", secret2, kRegisterPath, body("192.0.2.99"), body("192.0.2.99"), now, 403},
      {"too old", "g1", secret1, kRegisterPath, a, a, now - Keyring::kWindowS - 5, 403},
      {"from the future", "g1", secret1, kRegisterPath, a, a, now + Keyring::kWindowS + 5, 403},
      {"a wrong secret", "g1", secret2, kRegisterPath, a, a, now, 403},
      {"an unknown key", "g9", secret1, kRegisterPath, a, a, now, 403},
      {"a body changed on the way", "g1", secret1, kRegisterPath, a, body("10.0.0.3"), now, 403},
      {"a sign-off's signature on a registration", "g1", secret1, kUnregisterPath, a, a, now, 403},
  };
  for (const Case& c : cases) {
    // The key is built without networks because it only signs. The host checks the address against
    // the networks in its own keyring.
    RegistrationKey k{c.id, c.secret, {}};
    const std::string t = std::to_string(c.at);
    httplib::Client http("127.0.0.1", signedWeb.port());
    httplib::Headers h{{kKeyHeader, c.id}, {kTimeHeader, t},
                       {kSignatureHeader, signRegistration(k, t, c.path, c.signedBody)}};
    auto res = http.Post(kRegisterPath, h, c.sentBody, "application/json");
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
  }
  EXPECT_EQ(list().size(), 2u);
  // a time that is no number, and a signature without a key
  httplib::Client http("127.0.0.1", signedWeb.port());
  EXPECT_EQ(http.Post(kRegisterPath, {{kKeyHeader, "g1"}, {kTimeHeader, "soon"}, {kSignatureHeader, "00"}}, a,
                      "application/json")->status, 403);
  EXPECT_EQ(http.Post(kRegisterPath, {{kSignatureHeader, "00"}, {"Authorization", "Bearer " + token}}, a,
                      "application/json")->status, 403) << "a bad signature is not saved by the token";
  // the shared token still registers, but not outside --allow-advertise either
  EXPECT_EQ(post(kRegisterPath, "Bearer " + token, body("10.0.5.5"))->status, 200);
  EXPECT_EQ(post(kRegisterPath, "Bearer " + token, body("172.16.0.1"))->status, 403);

  // a game server with a key of its own: registered and signed off, its secret nowhere in the log
  registry->remove("10.0.0.2", 8500);
  GameServerConfig g;
  g.arena.bots = 0;
  GameServer game(g);
  ASSERT_TRUE(game.start());
  Announcer own({{&game, "10.0.0.40", 2}}, "http://127.0.0.1:" + std::to_string(signedWeb.port()), "", 200,
                *keys->find("g1"));
  own.start();
  EXPECT_TRUE(own.lastAccepted());
  auto live = registry->live(registryNowMs());
  EXPECT_EQ(std::count_if(live.begin(), live.end(), [](auto& e) { return e.status.address == "10.0.0.40"; }), 1);
  own.stop();
  live = registry->live(registryNowMs());
  EXPECT_EQ(std::count_if(live.begin(), live.end(), [](auto& e) { return e.status.address == "10.0.0.40"; }), 0);
  const std::string log = readFile(logPath);
  EXPECT_NE(log.find("address outside this key"), std::string::npos) << log;
  EXPECT_EQ(log.find(secret1), std::string::npos);
  EXPECT_EQ(log.find(secret2), std::string::npos);
}

TEST(Announcer, UrlsAreSplitIntoHostPortAndPrefix) {
  std::string host, prefix;
  int port = 0;
  ASSERT_TRUE(splitHttpUrl("http://10.0.0.1:8480", host, port, prefix));
  EXPECT_EQ(host, "10.0.0.1");
  EXPECT_EQ(port, 8480);
  EXPECT_EQ(prefix, "");
  // Without a port, 80 is used, and the slash at the end is dropped from the prefix.
  ASSERT_TRUE(splitHttpUrl("http://web.example/wrendal/", host, port, prefix));
  EXPECT_EQ(host, "web.example");
  EXPECT_EQ(port, 80);
  EXPECT_EQ(prefix, "/wrendal");
  // In turn: another scheme, no host, no host before a port, an empty port, a port out of range, a
  // port with a letter in it, and no scheme.
  for (const char* bad : {"https://x", "http://", "http://:80", "http://x:", "http://x:99999", "http://x:8a", "x:80"})
    EXPECT_FALSE(splitHttpUrl(bad, host, port, prefix)) << bad;
}

TEST(ServerStats, TickPercentilesAndTrafficRates) {
  TickTimes t;
  EXPECT_EQ(t.percentile(50), 0);
  for (int i = 0; i < 2000; ++i) t.add(1000);  // old ticks fall out of the window
  // The window holds 1024 ticks, so these push out every 1000 added before. The percentile is the
  // value at the rank rounded up: 99 percent of 1024 is 1013.76, which gives the 1014th value.
  for (int i = 1; i <= 1024; ++i) t.add(i);
  EXPECT_EQ(t.percentile(50), 512);
  EXPECT_EQ(t.percentile(99), 1014);
  EXPECT_EQ(t.percentile(100), 1024);

  RateMeter m;
  GameServerStats s;
  s.uptimeMs = 1000;
  s.bytesIn = 500;
  EXPECT_EQ(m.read(s).inPerSec, 0) << "nothing to compare the first reading with";
  s.uptimeMs = 3000;
  s.bytesIn = 4500;
  s.bytesOut = 10000;
  // Between the readings 2 s passed: (4500 - 500) / 2 = 2000 bytes in and 10000 / 2 = 5000 bytes
  // out per second.
  auto r = m.read(s);
  EXPECT_DOUBLE_EQ(r.inPerSec, 2000);
  EXPECT_DOUBLE_EQ(r.outPerSec, 5000);
  s.uptimeMs = 100;  // restarted
  s.bytesIn = 0;
  // The uptime went back from 3000 to 100, so the difference means nothing, and the meter gives 0
  // instead of a negative or huge rate.
  EXPECT_EQ(m.read(s).inPerSec, 0);
}

}  // namespace
}  // namespace server

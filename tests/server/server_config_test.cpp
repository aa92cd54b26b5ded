// wrendal-server's settings: every option on the command line and in the --config file, the
// command line over the file, and the errors of both.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "server/server_config.h"
#include "server/web_host.h"

namespace server {
namespace {

// Runs the real parser on a command line given as plain strings. args is taken by value because
// the parser wants writable char pointers: each one points into a string of this copy, so they
// hold until the call returns and no longer. The result is empty when the parser refuses, and
// error then carries the reason.
std::optional<ServerConfig> parse(std::vector<std::string> args, std::string& error) {
  // The program name must go in before the pointers are taken: the insertion moves the strings,
  // and a short string keeps its characters inside itself, so earlier pointers would dangle.
  args.insert(args.begin(), "wrendal-server");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return parseServerOptions(int(argv.size()), argv.data(), error);
}

// Returns the path of a new file with this text. The counter separates files within one process,
// as the pid does between processes: in process 4711 the first two end in 4711_0.json and
// 4711_1.json.
std::string writeConfig(const std::string& text) {
  // every test runs in a process of its own, side by side with the others: the pid keeps their files apart
  static int n = 0;
  const std::string path = ::testing::TempDir() + "server_config_" + std::to_string(::getpid()) + "_" +
                           std::to_string(n++) + ".json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before anyone gets its path.
  std::ofstream(path) << text;
  return path;
}

// Feeds the JSON straight to applyConfigJson, so no command line can supply a value. The loop at
// the end looks up each name of the option table, quotes included, in the same text: a new option
// fails here until it gets a key above. The quotes matter, as a bare cluster would also be found
// inside clusters.
TEST(ServerConfig, EveryOptionIsAlsoAConfigKey) {
  // one value for every option the program knows, given once as a key of the file
  ServerConfig fromFile;
  std::string error;
  const std::string file = R"({"role": "game", "web-port": 9001, "bind": "10.0.0.2", "clusters": 3, "cluster": 4,
    "servers-per-cluster": 5, "game-port": 9100, "ping-port": 9081, "bots": 7, "target-snakes": 40, "arena-radius": 9000, "protocol": 9, "seed": 99,
    "buttons": "a.png$b", "register": "http://10.0.0.1:9001", "advertise": "192.0.2.5", "heartbeat-ms": 1500,
    "registry": "etcd://10.0.0.7:2379,10.0.0.8:2379", "etcd-prefix": "/f/", "etcd-user": "g1", "etcd-password": "pw",
    "etcd-ca": "/c/ca.pem", "etcd-cert": "/c/g1.pem", "etcd-key": "/c/g1.key", "allow-advertise": "10.0.0.0/8,192.0.2.5",
    "key-file": "/c/g1.keys",
    "servers": "/etc/wrendal/servers.txt", "token": "s3cret", "log": "/tmp/w.log", "max-clients": 120,
    "max-per-address": 3, "send-threads": 2, "admin-port": 9090, "admin-bind": "10.0.0.2", "drain-seconds": 12,
    "log-format": "text", "game-ws-port": 9200, "ping-ws-port": 9082,
    "ws-origins": "https://play.example,http://10.0.0.1:9001", "web-root": "/srv/wrendal/web"})";
  ASSERT_TRUE(applyConfigJson(file, fromFile, error)) << error;
  EXPECT_EQ(fromFile.maxClients, 120);
  EXPECT_EQ(fromFile.maxPlayersPerAddress, 3);
  EXPECT_EQ(fromFile.sendThreads, 2);
  EXPECT_EQ(fromFile.adminPort, 9090);
  EXPECT_EQ(fromFile.adminBind, "10.0.0.2");
  EXPECT_EQ(fromFile.drainSeconds, 12);
  EXPECT_FALSE(fromFile.logJson);
  EXPECT_EQ(fromFile.registry, "etcd://10.0.0.7:2379,10.0.0.8:2379");
  EXPECT_EQ(fromFile.etcdPrefix, "/f/");
  // Two fields in one comparison: "g1" and "pw" joined. An empty or swapped field changes the
  // joined text.
  EXPECT_EQ(fromFile.etcdUser + fromFile.etcdPassword, "g1pw");
  EXPECT_EQ(fromFile.etcdCa + fromFile.etcdCert + fromFile.etcdKey, "/c/ca.pem/c/g1.pem/c/g1.key");
  EXPECT_EQ(fromFile.allowAdvertise, "10.0.0.0/8,192.0.2.5");
  EXPECT_EQ(fromFile.keyFile, "/c/g1.keys");
  EXPECT_EQ(fromFile.gameWsPort, 9200);
  EXPECT_EQ(fromFile.pingWsPort, 9082);
  EXPECT_EQ(fromFile.wsOrigins, "https://play.example,http://10.0.0.1:9001");
  EXPECT_EQ(fromFile.webRoot, "/srv/wrendal/web");
  EXPECT_EQ(fromFile.role, Role::Game);
  EXPECT_EQ(fromFile.webPort, 9001);
  EXPECT_EQ(fromFile.bind, "10.0.0.2");
  EXPECT_EQ(fromFile.clusters, 3);
  // The keys "cluster" and "clusters" differ by one letter: the first is the number to start from,
  // the second how many there are. The values 4 and 3 differ so that a mix-up shows.
  EXPECT_EQ(fromFile.firstCluster, 4);
  EXPECT_EQ(fromFile.serversPerCluster, 5);
  EXPECT_EQ(fromFile.gamePort, 9100);
  EXPECT_EQ(fromFile.pingPort, 9081);
  EXPECT_EQ(fromFile.bots, 7);
  EXPECT_EQ(fromFile.targetSnakes, 40);
  EXPECT_EQ(fromFile.arenaRadius, 9000);
  EXPECT_EQ(fromFile.protocol, 9);
  EXPECT_EQ(fromFile.seed, 99u);
  EXPECT_EQ(fromFile.buttons, "a.png$b");
  EXPECT_EQ(fromFile.registerUrl, "http://10.0.0.1:9001");
  EXPECT_EQ(fromFile.advertise, "192.0.2.5");
  EXPECT_EQ(fromFile.heartbeatMs, 1500);
  EXPECT_EQ(fromFile.staticServers, "/etc/wrendal/servers.txt");
  EXPECT_EQ(fromFile.token, "s3cret");
  EXPECT_EQ(fromFile.log, "/tmp/w.log");
  // and the table has no option the file cannot set
  for (const auto& o : serverOptions())
    EXPECT_NE(file.find(std::string("\"") + o.name + "\""), std::string::npos) << o.name;
}

TEST(ServerConfig, AnArenaAdmitsAsManyPlayersAsItIsMadeFor) {
  struct Case {
    std::vector<std::string> args;
    int maxClients;
  };
  // Without --max-clients the limit follows --target-snakes: 40 gives 40, while 0 gives 300
  // instead of an arena nobody can enter. An explicit --max-clients stands as given.
  for (const Case& k : {Case{{}, 120}, Case{{"--target-snakes", "40"}, 40}, Case{{"--target-snakes", "0"}, 300},
                        Case{{"--max-clients", "500"}, 500}}) {
    std::string error;
    auto c = parse(k.args, error);
    ASSERT_TRUE(c) << error;
    // The first case has no arguments, so the label must not index into them.
    EXPECT_EQ(c->maxClients, k.maxClients) << (k.args.empty() ? "" : k.args[0] + " " + k.args[1]);
  }
}

TEST(ServerConfig, TheCommandLineWinsOverTheFileWhereverConfigStands) {
  const std::string path = writeConfig(R"({"bots": 7, "web-port": 9001, "token": "t", "clusters": 1})");
  std::string error;
  // --config stands between the two options on purpose. A parser that applied everything from left
  // to right would let the file's 7 overwrite the earlier --bots 3, and only --clusters would come
  // out right.
  auto c = parse({"--bots", "3", "--config", path, "--clusters", "2"}, error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->bots, 3);
  EXPECT_EQ(c->webPort, 9001);
  EXPECT_EQ(c->clusters, 2);
  EXPECT_EQ(c->token, "t");
  EXPECT_EQ(c->configFile, path);
}

TEST(ServerConfig, BadSettingsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* config;  // written to a file and passed with --config when set
    const char* wanted;  // part of the error
  };
  const Case cases[] = {
      {{"--bots"}, nullptr, "needs a value"},
      {{"--bots", "many"}, nullptr, "bad value for --bots"},
      {{"--role", "proxy"}, nullptr, "bad value for --role"},
      {{"--game-port", "5"}, nullptr, "bad value for --game-port"},
      {{"--web-port", "65536"}, nullptr, "bad value for --web-port"},
      {{"--ping-port", "-1"}, nullptr, "bad value for --ping-port"},
      {{"--frobnicate", "1"}, nullptr, "unknown option"},
      {{"stray"}, nullptr, "unknown option"},
      {{"--token", "s3cret"}, nullptr, "--config file only"},
      {{"--register", "ftp://x"}, nullptr, "bad value"},
      {{"--register", "http://10.0.0.1:8480"}, nullptr, "token"},
      {{"--role", "web"}, R"({"register": "http://10.0.0.1:8480", "token": "t"})", "--register is for game servers"},
      {{"--bind", "127.0.0.254", "--clusters", "2"}, nullptr, "no room"},
      {{"--cluster", "255", "--clusters", "2"}, nullptr, "past 255"},
      {{"--admin-port", "81"}, nullptr, "--admin-port 81 is one of the public ports"},
      {{"--admin-port", "8501"}, nullptr, "is one of the public ports"},
      {{"--admin-port", "8480"}, nullptr, "is one of the public ports"},
      {{"--admin-port", "9001", "--game-ws-port", "9000"}, nullptr, "is one of the public ports"},
      {{"--ws-origins", "http://a.example,evil"}, nullptr, "bad value for --ws-origins"},
      {{}, "{\"bots\": 7,", "not a JSON object"},
      {{}, "[1, 2]", "not a JSON object"},
      {{}, R"({"bot": 7})", "unknown key \"bot\""},
      {{}, R"({"bots": [7]})", "needs a number or a text"},
      {{}, R"({"bots": true})", "needs a number or a text"},
      {{}, R"({"bots": 7.5})", "needs a number or a text"},
      {{}, R"({"bots": 1e300})", "needs a number or a text"},
      {{}, R"({"bots": 5000})", "bad value for \"bots\": 5000"},
      {{}, R"({"config": "other.json"})", "unknown key"},
  };
  for (const Case& k : cases) {
    auto args = k.args;
    if (k.config) {
      args.push_back("--config");
      args.push_back(writeConfig(k.config));
    }
    // Fresh for each case, so a message left by an earlier one cannot satisfy the search below.
    std::string error;
    EXPECT_FALSE(parse(args, error)) << k.wanted;
    EXPECT_NE(error.find(k.wanted), std::string::npos) << "error \"" << error << "\" lacks \"" << k.wanted << "\"";
  }
  std::string error;
  // A config file that cannot be opened stops the start; it does not count as an empty one.
  EXPECT_FALSE(parse({"--config", "/nonexistent/wrendal.json"}, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  ServerConfig c;
  // The value decides, not its spelling: 12.0 is whole and passes, while 7.5 was refused above.
  // error still holds the previous message here, so only the return value counts.
  EXPECT_TRUE(applyConfigJson(R"({"bots": 12.0})", c, error)) << "a whole number written as a float is fine";
  EXPECT_EQ(c.bots, 12);
}

TEST(ServerConfig, PortZeroLeavesEveryPortToTheSystem) {
  std::string error;
  auto c = parse({"--web-port", "0", "--game-port", "0", "--ping-port", "0", "--clusters", "2"}, error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->webPort, 0);
  EXPECT_EQ(c->pingPort, 0);
  // every game server binds a free port of its own, not 0, 1, 2, ...
  const auto listed = listedServers(*c);
  // Two clusters with the default of two servers each.
  ASSERT_EQ(listed.size(), 4u);
  for (const auto& s : listed) EXPECT_EQ(s.po, 0) << s.ip;
}

TEST(ServerConfig, UsageListsEveryCommandLineOption) {
  const std::string& u = serverUsage();
  // Comparing two booleans checks both directions: command-line options must appear, file-only
  // ones must not. The trailing space keeps --cluster from matching --clusters.
  for (const auto& o : serverOptions())
    EXPECT_EQ(u.find(std::string("--") + o.name + " ") != std::string::npos, !o.fileOnly) << o.name;
  // Checked by itself because --config is no row of the option table.
  EXPECT_NE(u.find("--config FILE"), std::string::npos);
}

}  // namespace
}  // namespace server

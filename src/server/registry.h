#pragma once
// The web host's view of its game servers: the ones this process runs, the ones that registered
// over HTTP and renew their registration, and the ones of a static file. The server lists and the
// status page are made from it. Safe to use from several threads.
#include <cstdint>
#include <functional>
#include <sstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "proto/server_list.h"
#include "server/server_stats.h"

namespace server {

// One game server as reported: where it is, and its last reading.
struct ServerStatus {
  std::string address;  // IPv4 literal
  int port = 0;
  int cluster = 0;
  GameServerStats stats;
  TrafficRate rate;
};

// The registration body a game server sends (also each server's object in /status.json).
nlohmann::json statusJson(const ServerStatus& s);
// A registration body, checked field by field. An address that is missing or 0.0.0.0 means the
// sender's own (peer) address. nullopt with error set for anything malformed.
std::optional<ServerStatus> parseRegistration(const std::string& body, const std::string& peer, int& intervalMs,
                                              std::string& error);
std::string registrationBody(const ServerStatus& s, int intervalMs);

// The static servers file: one server a line, "address port cluster"; "#" starts a comment.
// Lines that do not parse are skipped with a line in the debug log.
std::vector<ServerStatus> parseStaticServers(const std::string& text, const std::string& fileName);
// Each line of such a file, numbered from 1, its comment cut off: the words for fn to read.
void forEachFileLine(const std::string& text, const std::function<void(int n, std::istringstream& words)>& fn);

// An IPv4 network, "a.b.c.d/n" (a bare address is /32).
struct Cidr {
  uint32_t net = 0, mask = 0;
  bool contains(const std::string& address) const;
};
// "CIDR[,CIDR...]"; nullopt when any part is not one.
std::optional<std::vector<Cidr>> parseCidrs(const std::string& text);

class ServerRegistry {
 public:
  // Shared: read from the fleet's etcd, which drops a server when its lease ends.
  enum class Source { Local, Registered, Static, Shared };
  struct Entry {
    ServerStatus status;
    Source source = Source::Static;
    double seenMs = 0;    // last renewal
    double expiresMs = 0; // dropped after this (never for static entries)
  };
  // A registration beyond this many is refused, so a flood cannot grow the table without end.
  static constexpr size_t kMaxEntries = 4096;
  // An entry is dropped when this many beats of its interval are missed.
  static constexpr int kMissedBeats = 3;

  // Adds or renews a server. False when the table is full, or the address is not allowed.
  bool update(const ServerStatus& s, Source src, double nowMs, double intervalMs);
  bool remove(const std::string& address, int port, const char* why = "signed off");
  // The shared servers become exactly these (etcd read again from the start).
  void replaceShared(const std::vector<ServerStatus>& servers, double nowMs);
  // Only servers inside these networks are taken from then on; empty: any.
  void allowOnly(std::vector<Cidr> networks);
  bool allows(const std::string& address) const;
  // Every live entry, after dropping the expired ones.
  std::vector<Entry> live(double nowMs);
  // What the server list shows: live servers with room, activity their player count.
  std::vector<proto::ServerListRecord> listed(double nowMs);

 private:
  void expire(double nowMs);
  mutable std::mutex mu_;
  std::vector<Cidr> allowed_;
  std::map<std::pair<std::string, int>, Entry> entries_;
};

const char* sourceName(ServerRegistry::Source s);
// Full servers are left out of the lists, so that clients go where there is room.
bool isFull(const GameServerStats& s);

}  // namespace server

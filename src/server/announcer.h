#pragma once
// Tells a web host about this process's game servers, every few seconds: in-process when the web
// host runs here too (--role all), or over HTTP to --register URL with the shared token (--role
// game). On stop, each server signs off, so that the web host stops listing it at once.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/registry.h"

namespace server {

class GameServer;

struct AnnouncedServer {
  GameServer* server = nullptr;
  std::string address;  // as listed
  int cluster = 0;
};

class Announcer {
 public:
  // In-process: every reading goes straight into the registry.
  Announcer(std::vector<AnnouncedServer> servers, std::shared_ptr<ServerRegistry> registry, int intervalMs);
  // Over HTTP to the web host at url ("http://host[:port][/prefix]").
  Announcer(std::vector<AnnouncedServer> servers, std::string url, std::string token, int intervalMs);
  ~Announcer();

  // Announces once (waiting for it) and then goes on every interval on a thread of its own.
  void start();
  // Stops renewing and signs every server off.
  void stop();
  // The last announcement over HTTP was accepted.
  bool lastAccepted() const { return accepted_; }

 private:
  struct Slot {
    AnnouncedServer s;
    RateMeter rate;
  };
  void announceAll();
  bool post(const std::string& path, const std::string& body, int& status);

  std::vector<Slot> slots_;
  std::shared_ptr<ServerRegistry> registry_;
  std::string host_, prefix_, token_;
  int port_ = 80;
  int intervalMs_;
  bool accepted_ = false;
  int lastStatus_ = -2;  // what the previous attempt gave, to log changes only
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool stopping_ = false, started_ = false;
};

// Splits "http://host[:port][/prefix]". False for anything else.
bool splitHttpUrl(const std::string& url, std::string& host, int& port, std::string& prefix);

}  // namespace server

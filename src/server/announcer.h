#pragma once
// Tells the fleet's registry about this process's game servers, every few seconds: in-process
// when the web host runs here too (--role all), over HTTP to the web host of --register, or into
// etcd. On stop, each server signs off, so that no list shows it any more.
//
// Every server beats on a thread of its own, so one slow call holds up no other server, and start
// and stop each take at most kDeadline whatever the number of servers and whether the registry
// answers.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/bounded_call.h"
#include "server/registration_keys.h"
#include "server/registry.h"

namespace server {

class GameServer;

struct AnnouncedServer {
  GameServer* server = nullptr;
  std::string address;  // as listed
  int cluster = 0;
};

// Where one server's beats go. Each server has a channel of its own, used from its thread only
// (but for cut()).
class AnnounceChannel {
 public:
  virtual ~AnnounceChannel() = default;
  // Renews the server's place: 200 when taken, else the peer's status or -1 when unreachable.
  virtual int announce(const ServerStatus& s, int intervalMs, Clock::time_point deadline) = 0;
  virtual void signOff(const ServerStatus& s, int intervalMs, Clock::time_point deadline) = 0;
  // Cuts the call under way (from another thread) and refuses new ones.
  virtual void cut() {}
  // Why a status failed, for the log.
  virtual const char* why(int status) const;
  // The failure's cause as the metrics count it: unreachable, unavailable, bad_login, not_allowed,
  // tls (495: the peer's certificate not trusted, or ours refused) or refused.
  static const char* cause(int status);
  // A failure that asking again soon may mend: the registry away, or between leaders.
  static bool passing(int status) { return status < 0 || status >= 500; }
};

// The web host of --register: each call signed with the server's key when it has one, else with
// the shared token.
class HttpAnnounceChannel : public AnnounceChannel {
 public:
  HttpAnnounceChannel(std::string host, int port, std::string prefix, std::string token,
                      std::optional<RegistrationKey> key);
  int announce(const ServerStatus& s, int intervalMs, Clock::time_point deadline) override;
  void signOff(const ServerStatus& s, int intervalMs, Clock::time_point deadline) override;
  void cut() override { call_.cut(); }
  const char* why(int status) const override;

 private:
  int post(const std::string& path, const std::string& body, Clock::time_point deadline);
  HttpPeer peer_;
  std::string prefix_, token_;
  std::optional<RegistrationKey> key_;
  BoundedCall call_;
};

class Announcer {
 public:
  // Start and stop each end within this, the calls still under way being cut short.
  static constexpr std::chrono::milliseconds kDeadline{1500};
  // A failed announcement is tried again after this, not a whole interval later.
  static constexpr int kRetryMs = 500;
  // A refusal (a bad login, a key the role does not cover) stands until an operator mends it:
  // asked again no sooner than this.
  static constexpr int kRefusedRetryMs = 5000;

  // In-process: every reading goes straight into the registry.
  Announcer(std::vector<AnnouncedServer> servers, std::shared_ptr<ServerRegistry> registry, int intervalMs);
  // Over HTTP to the web host at url ("http://host[:port][/prefix]"), signed with key if given.
  Announcer(std::vector<AnnouncedServer> servers, std::string url, std::string token, int intervalMs,
            std::optional<RegistrationKey> key = std::nullopt);
  // Through channels that makeChannel gives, one per server; peer names them in the log.
  Announcer(std::vector<AnnouncedServer> servers, std::function<std::unique_ptr<AnnounceChannel>()> makeChannel,
            std::string peer, int intervalMs);
  ~Announcer();

  // Announces every server once, in parallel, waiting until all are done or kDeadline has passed;
  // then each goes on every interval on its thread.
  void start();
  // Stops renewing and signs every server off, in parallel, within kDeadline.
  void stop();
  // The last announcement of every server was taken.
  bool lastAccepted() const;

 private:
  struct Slot {
    AnnouncedServer s;
    RateMeter rate;
    std::unique_ptr<AnnounceChannel> channel;
    std::thread thread;
    int status = 0;  // of the last announcement; 0 before the first
    bool done = false;       // first announcement made
    bool signedOff = false;
  };
  void run(Slot& slot);
  ServerStatus reading(Slot& slot, bool signingOff);
  void noteStatus(Slot& slot, int status);

  std::vector<std::unique_ptr<Slot>> slots_;
  std::string peer_;
  int intervalMs_;
  int lastLogged_ = -2;  // the status last logged, to log changes only
  Clock::time_point stopBy_;
  mutable std::mutex mu_;
  std::condition_variable wake_, progress_;
  bool stopping_ = false, started_ = false;
};

// Splits "http://host[:port][/prefix]". False for anything else.
bool splitHttpUrl(const std::string& url, std::string& host, int& port, std::string& prefix);

}  // namespace server

#pragma once
// NetClient: the game connection and what travels on it, the server lists and cluster pings, and
// the web host's downloads. It owns the state below (NetState: the lists, the connection's gates,
// the lateness estimate, what was last sent).
//
// Reads: the host's clock, random generator, timers and network services; the World it applies
// messages to; the name filter's judge. Changes: its own state, the World (through World's
// operations, and the arena values of the setup message), and the sockets. Everything else a
// message or a connection change does it asks of the NetEvents it is given.
//
// Inbound: every frame of the game connection enters at receiveGameFrame, which answers the
// challenge, keeps the lateness estimate and hands each message to its handler (dispatch).
// Outbound: every message we send goes through sendGameBytes, with its rate rules beside it in
// outbound.cpp.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/net_state.h"

namespace host {
class Host;
class HttpClient;
class TcpService;
struct HttpResponse;
}  // namespace host

namespace wrendal {

class World;
class NetEvents;
struct FilterState;

// The device facts that choose the store's downloads and the login's name rules.
struct NetDevice {
  bool android = false;
  bool ios = false;
  bool kindle = false;
};

class NetClient : public NetState {
 public:
  NetClient(host::Host& host, World& world, NetEvents& events, const FilterState& filter);
  ~NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  NetDevice device;

  // ----- the game connection (connection.cpp)
  // A fresh attempt, or a retry: a new socket to the server picked by hand or chosen; without a
  // server list it waits for one (waiting_for_sos).
  void connect();
  // The automatic server choice: best cluster by ping, weighted draw, then the fallback scan.
  // Sets gameServer; false when sos holds no server at all.
  bool chooseGameServer();
  void markGameServerTainted();  // no game from it in time: the next choice avoids it
  bool closeGameSocket();        // true when a socket existed
  void resetGameState();         // a new game: the connection's per-game values (cptm, snake_md)
  // The login packet for a nickname; also settles the world's my_nick.
  std::vector<uint8_t> buildLoginPacket(std::string nick);
  // One inbound frame of the game connection: the challenge, or a message through the common header.
  void receiveGameFrame(const uint8_t* f, size_t n);

  // ----- never stuck (connect_watch.cpp): once a frame, at the frame's clock `now_ms`
  // A connect that takes too long ends, a game server gone silent counts as gone, and a missing
  // server list is fetched again while the player waits.
  void stepConnectWatch(double now_ms);
  // Esc or Cancel while connecting: the attempt ends and the menu is usable again.
  void cancelConnect();
  bool connectUnderWay() const { return connecting || waiting_for_sos; }
  // The server the HUD names: the server-select dialog's pick, else the last automatic choice.
  std::string shownServerAddress() const;

  // ----- outbound (outbound.cpp)
  // Bytes for the server, framed; dropped while there is no connection.
  void sendGameBytes(const std::vector<uint8_t>& payload);
  // The heading's rate limit (want_e, last_e_mtm): at most every 100 ms, and only once the
  // steering moved. A move waits out the rest of the 100 ms, so it is never lost.
  bool headingSendDue(bool steering_moved, double now_ms);
  // A heading in [0, 2pi), quantised for the protocol; sent only when it differs from the last
  // one sent (lsang).
  void sendHeading(double heading, int protocol_version);
  // The boost wish; a change waits until 150 ms after the last send (snake_md, last_accel_mtm).
  void sendBoostWish(bool wanted, double now_ms, int protocol_version);
  // The day's champion's message, cut to 140 UTF-16 units; nothing without a connection.
  void sendVictoryMessage(const std::string& text, int protocol_version);
  // A ping at most every 300 ms while connected, one out at a time; none while the skin
  // chooser shows.
  void sendPingIfDue(double now_ms, bool choosing_skin);

  // ----- the web host (web_requests.cpp, server_list.cpp, remote_lists.cpp)
  // Platform services, made on first use and polled once per frame.
  host::TcpService& tcpService();
  host::HttpClient& httpClient();
  std::string webUrl(const std::string& pathOrUrl) const;  // a path or relative address on web_host_url
  // GET from the web host, started on the next frame so that web_host_url set after the
  // constructor applies to the constructor's downloads too.
  void webGet(const std::string& pathOrUrl, std::function<void(const host::HttpResponse&)> done);
  void loadIPfile();        // the server list
  void loadInitialData();   // item list and both server lists in one file
  void loadWordFilters();
  void loadExtraButtons();
  // What the downloads deliver, also callable with text from elsewhere.
  void gotIPfile(const std::string& text);
  void internalGotIPfile(const std::string& text, bool ipv6);
  void gotInitialData(const std::string& text);
  void gotFilters(const std::string& text);
  void gotExtraButtonData(const std::string& text);
  static void ipe(const host::HttpResponse& event);  // a failed list download: debug log only

 private:
  // connection.cpp
  void gameSocketConnected(Mode4Socket& s);
  void gameSocketClosed(Mode4Socket& s);
  void dispatchGameMessage(const uint8_t* f, size_t n);
  // Decodes the message in frame f (after its stamp) into out. A message its decoder refuses is
  // ignored, with one log line per type.
  template <class M>
  bool decodeInbound(const uint8_t* f, size_t n, M& out) {
    if (n >= 3 && proto::decode(f + 2, n - 2, protocolVersion(), out)) return true;
    logRefusedMessage(f, n);
    return false;
  }
  int protocolVersion() const;  // the world's protocol_version
  void logRefusedMessage(const uint8_t* f, size_t n);
  void onSetupMessage(const uint8_t* f, size_t n);  // "a"
  // connect_watch.cpp: the attempt ends as cancelConnect does, and the menu says why.
  void giveUpConnect(const std::string& why);
  void refetchServerListIfDue(double now_ms);
  // snake_messages.cpp
  void onSnakeMessage(const uint8_t* f, size_t n);     // "s": a snake comes into view, or goes
  void onTurnMessage(const uint8_t* f, size_t n);      // "e", "E", "3", "4", "5"
  void onFullnessMessage(const uint8_t* f, size_t n);  // "h"
  void onTailMessage(const uint8_t* f, size_t n);      // "r"
  void onMoveMessage(const uint8_t* f, size_t n);      // "g", "n", "G", "N"
  // food_messages.cpp
  void onFoodBatchMessage(const uint8_t* f, size_t n);   // "F"
  void onFoodMessage(const uint8_t* f, size_t n);        // "b", "f"
  void onFoodEatenMessage(const uint8_t* f, size_t n);   // "c"
  void onSectorDropMessage(const uint8_t* f, size_t n);  // "w"
  void onPreyMessage(const uint8_t* f, size_t n);        // "y"
  void onPreyMoveMessage(const uint8_t* f, size_t n);    // "j"
  // leaderboard_messages.cpp
  void onLeaderboardMessage(const uint8_t* f, size_t n);    // "l"
  void onTodaysLongestMessage(const uint8_t* f, size_t n);  // "m"
  void onDeathMessage(const uint8_t* f, size_t n);          // "v"
  void onLoopMessage(const uint8_t* f, size_t n);           // "z"
  void onPong();                                            // "p"
  // cluster_ping.cpp
  void startClusterPings();
  ClusterRecord* clusterOfProbe(const Mode4Socket* ps);

  host::Host& host_;
  World& world_;
  NetEvents& events_;
  const FilterState& filter_;
};

}  // namespace wrendal

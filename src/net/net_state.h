#pragma once
// The state NetClient owns: server lists, cluster pings, the game connection and what was last sent.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "proto/constants.h"
#include "proto/messages.h"

namespace host {
class HttpClient;
class TcpService;
}  // namespace host

namespace wrendal {

class Mode4Socket;
struct ClusterRecord;

// One game server of the server lists (an entry of sos).
struct ServerRecord {
  std::string ip;               // host text: "a.b.c.d" or "[g:g:g:g:g:g:g:g]"
  int po = 0;                   // game port
  int ac = 0;                   // activity
  int wg = 0;                   // weight of the random choice: ac + 5
  int clu = 0;                  // cluster number
  ClusterRecord* cluo = nullptr;
  bool tainted = false;         // a connection attempt to it failed
  double ptm = 0, ptv = 0;      // cluster ping estimate, cumulative weight fraction
};

struct ClusterHost {
  std::string ip;
};

// A cluster of servers (an entry of clus, indexed by cluster number).
struct ClusterRecord {
  std::vector<std::shared_ptr<ServerRecord>> sos;
  std::vector<ClusterHost> sis;  // distinct hosts, for pinging
  int swg = 0;                   // sum of wg
  int tac = 0;                   // sum of ac
  std::vector<double> ptms;      // round trips in ms, at most 3
  std::shared_ptr<Mode4Socket> ps;  // the ping probe while it runs
  double stm = 0;                // when the probe's last ping went out
  bool did_init_ping = false;
};

// A server picked by hand in the server-select dialog.
struct PickedServer {
  std::string ipAddress;
  int port = 0;
};

struct NetState {
  std::string web_host_url = "http://127.0.0.1:8480";  // the game's web host
  int ping_port = proto::kPingPort;                    // ping service beside every game server

  // Platform services, made on first use and polled once per frame. Declared first so that every
  // socket below is gone before its service.
  std::shared_ptr<host::TcpService> tcp_service;
  std::shared_ptr<host::HttpClient> http_client;
  std::shared_ptr<bool> net_alive = std::make_shared<bool>(true);  // expires with Main

  // --- server lists and cluster pings
  std::vector<std::shared_ptr<ServerRecord>> sos;    // every server, in the order parsed
  std::vector<std::unique_ptr<ClusterRecord>> clus;  // by cluster number; null where there is none
  // The server-select dialog's addServerInfo: called with sos and the IPv6 flag after every list.
  std::function<void(const std::vector<std::shared_ptr<ServerRecord>>&, bool)> addServerInfo =
      [](const std::vector<std::shared_ptr<ServerRecord>>&, bool) {};

  // --- the game connection's gates (the frame loop and the menus read them)
  bool playing = false;             // a game runs (online, or the offline one)
  bool connecting = false;
  bool connected = false;
  bool waiting_for_sos = false;     // Play was pressed before the server list arrived
  double sos_ready_after_mtm = 0;   // -1 while waiting; then when connect may retry
  double start_connect_mtm = 0;     // when connect last started an attempt
  bool want_close_socket = false;   // close the connection once no death pause runs
  // --- lateness and lag
  double etm = 0;                   // ms we run behind the server's message clock
  bool lagging = false;             // the answer to our ping is overdue
  double lag_mult = 1;              // slow motion while lagging, 0.01..1
  bool wfpr = false;                // a ping is out and unanswered
  double last_ping_mtm = 0;         // when the last ping went out

  // --- the game connection
  std::shared_ptr<Mode4Socket> ws;           // replaced by every connect
  // The last automatic choice of connect; shown in the HUD unless the dialog holds a pick.
  std::shared_ptr<ServerRecord> gameServer;
  bool wtfk = false;                         // the next frame of 4 bytes or more is the challenge
  std::optional<std::vector<uint8_t>> dsba;  // the login packet, held until the challenge is answered
  double cptm = 0, lptm = 0;                 // arrival of the latest and the previous message
  // When the player asked for this online game (the first attempt, not the retries); the
  // connect watch gives up on it after a while.
  double connect_began_mtm = 0;
  bool picked_by_hand = false;  // the current attempt goes to the server-select dialog's pick
  // The server list download: one at a time, and after a failure the next waits longer.
  bool sos_fetch_in_flight = false;
  int sos_fetch_failures = 0;
  double next_sos_fetch_mtm = 0;
  // The server-select dialog's pick; none means the automatic choice.
  std::function<std::optional<PickedServer>()> getSelectedServer = [] { return std::optional<PickedServer>(); };
  // Message types whose short form was already written to the log (once per type is enough).
  std::array<bool, 256> short_logged{};
  std::vector<std::string> victor_lines;         // today's-longest panel as last drawn
  // Decoded inbound messages that hold lists, kept so that a busy stream reuses their memory.
  proto::SnakeMessage in_snake;
  proto::FoodBatchMessage in_foods;
  proto::LeaderboardMessage in_board;

  // --- outbound control messages
  bool want_e = false;         // the steering point moved since the last heading step
  double last_e_mtm = 0;
  int lsang = -12345;          // the last heading sent; kept across games
  bool snake_md = false;       // the boost state last sent
  double last_accel_mtm = 0;

  // --- the extra button's link (the downloaded word lists live in FilterState)
  std::string extrabtn_click_url;
};

}  // namespace wrendal

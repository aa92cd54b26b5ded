#pragma once
// State of the net subsystem: the fields of Main that its Parts own.

#include <string>

namespace wrendal {

struct NetState {
  std::string web_host_url = "http://127.0.0.1:8480";  // the game's web host
  int ping_port = 81;                                  // ping service beside every game server
};

}  // namespace wrendal

#pragma once
// Tells systemd (a Type=notify unit) how the service is doing: one datagram to the socket named
// by $NOTIFY_SOCKET, as systemd's notify protocol has it. Without the variable, nothing is sent.
// Spoken here directly, so the server needs no libsystemd.
#include <string>

namespace server {

// Sends the state lines (e.g. "READY=1\nSTATUS=serving"). False if there is no socket to tell
// or the send failed.
bool sdNotify(const std::string& state);

}  // namespace server

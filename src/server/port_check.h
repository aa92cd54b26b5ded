#pragma once
// Why a TCP port could not be bound, in an operator's words: "port 81 is in use", and not a
// guess about privileges.
#include <string>

namespace server {

// Tries address:port again and names what stands in the way; "" if it binds now.
std::string bindProblem(const std::string& address, int port);

}  // namespace server

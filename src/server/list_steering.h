#pragma once
// Which of a cluster's servers the list offers a newcomer. A client picks among the listed
// servers of its nearest cluster, favouring the busier ones; left to that alone, a cluster's
// players pile onto one arena until it is full while its neighbours stay empty. So each
// cluster lists only its emptiest servers: those filled no more than a tenth of their room
// beyond the emptiest one.
#include <vector>

#include "proto/server_list.h"
#include "server/registry.h"

namespace server {

// `listed` as the registry gives it, `live` for each server's room (capacity). Servers the
// live entries do not know keep their place.
std::vector<proto::ServerListRecord> emptiestOfEachCluster(const std::vector<proto::ServerListRecord>& listed,
                                                           const std::vector<ServerRegistry::Entry>& live);

}  // namespace server

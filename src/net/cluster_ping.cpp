// Cluster pings: three sequential round trips to one host of every cluster, over the ping
// service's framed socket. The server choice rests on these samples for the whole run.
#include "base/log.h"
#include "host/host.h"
#include "net/mode4_socket.h"
#include "net/net_client.h"

namespace wrendal {

namespace {
constexpr uint8_t kPing = 112;  // "p"
constexpr size_t kSamples = 3;
}  // namespace

ClusterRecord* NetClient::clusterOfProbe(const Mode4Socket* ps) {
  for (auto& c : clus)
    if (c && c->ps.get() == ps) return c.get();
  return nullptr;
}

void NetClient::startClusterPings() {
  for (size_t n = clus.size(); n-- > 0;) {
    ClusterRecord* c = clus[n].get();
    if (!c || c->did_init_ping) continue;
    c->did_init_ping = true;
    if (c->sis.empty()) continue;
    const std::string ip = c->sis[size_t(host_.random().below(int(c->sis.size())))].ip;
    auto ps = std::make_shared<Mode4Socket>(&tcpService());
    // No close or error handler of our own: a failed probe just leaves the cluster short of samples.
    ps->onConnect = [this](Mode4Socket& s) {
      ClusterRecord* owner = clusterOfProbe(&s);
      if (!owner) {
        s.close();
        return;
      }
      owner->stm = host_.nowMs();
      s.sendBytes(&kPing, 1);
    };
    ps->receive = [this, n](Mode4Socket& s, const std::vector<uint8_t>& frame) {
      if (frame.empty() || frame[0] != kPing) return;
      ClusterRecord* owner = clusterOfProbe(&s);
      if (!owner) return;
      double now = host_.nowMs();
      owner->ptms.push_back(now - owner->stm);
      base::logf(" ping time for cluster %zu: %g", n, owner->ptms.back());
      if (owner->ptms.size() < kSamples) {
        owner->stm = now;
        s.sendBytes(&kPing, 1);
        return;
      }
      if (waiting_for_sos && sos_ready_after_mtm == -1) sos_ready_after_mtm = now + 1300;
      s.close();
      owner->ps = nullptr;
    };
    c->ps = ps;
    ps->connect(ip, ping_port);
  }
}

}  // namespace wrendal

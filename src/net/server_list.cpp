// Server lists and the initial-data file from the web host: decoding into server and cluster
// records, which the cluster pings and the server choice then use.
#include <algorithm>

#include "base/log.h"
#include "host/host.h"
#include "host/http.h"
#include "net/net_client.h"
#include "net/net_events.h"
#include "proto/server_list.h"

namespace wrendal {

namespace {

// A server list that failed is asked for again 1 s later, then 2, 4, ... up to 30 s.
constexpr double kFirstRefetchMs = 1000;
constexpr double kLongestRefetchMs = 30000;

}  // namespace

void NetClient::loadIPfile() {
  sos_fetch_in_flight = true;
  webGet(proto::kServerListPath, [this](const host::HttpResponse& r) {
    sos_fetch_in_flight = false;
    if (r.ok) gotIPfile(r.body);
    else ipe(r);
    if (!sos.empty()) return;
    // Still no servers: a later Play (or the player's wait) asks again, less and less often.
    double wait = std::min(kLongestRefetchMs, kFirstRefetchMs * double(1 << std::min(sos_fetch_failures, 5)));
    ++sos_fetch_failures;
    next_sos_fetch_mtm = host_.nowMs() + wait;
  });
}

void NetClient::gotIPfile(const std::string& text) { internalGotIPfile(text, false); }

void NetClient::internalGotIPfile(const std::string& text, bool ipv6) {
  if (text.empty()) return;
  std::vector<proto::ServerListRecord> records = proto::decodeServerList(text, ipv6);
  for (proto::ServerListRecord& r : records) {
    auto so = std::make_shared<ServerRecord>();
    so->ip = std::move(r.ip);
    so->po = r.po;
    so->ac = r.ac;
    so->wg = r.ac + 5;
    so->clu = r.clu;
    if (size_t(r.clu) >= clus.size()) clus.resize(size_t(r.clu) + 1);
    if (!clus[r.clu]) clus[r.clu] = std::make_unique<ClusterRecord>();
    ClusterRecord& c = *clus[r.clu];
    so->cluo = &c;
    c.sos.push_back(so);
    c.swg += so->wg;
    c.tac += so->ac;
    sos.push_back(std::move(so));
  }
  // Every host once per cluster, so a host listed on several ports (or in both files) is pinged once.
  for (size_t i = sos.size(); i-- > 0;) {
    ClusterRecord& c = *sos[i]->cluo;
    bool known = false;
    for (const ClusterHost& h : c.sis) known = known || h.ip == sos[i]->ip;
    if (!known) c.sis.push_back({sos[i]->ip});
  }
  base::logf("server list: %zu servers (%s), %zu in all", records.size(), ipv6 ? "IPv6" : "IPv4", sos.size());
  addServerInfo(sos, ipv6);
  startClusterPings();
}

void NetClient::loadInitialData() {
  webGet(proto::kInitialDataPath, [this](const host::HttpResponse& r) {
    if (r.ok) gotInitialData(r.body);
    else ipe(r);
  });
}

void NetClient::gotInitialData(const std::string& text) {
  std::vector<std::string> sections = proto::decodeSections(text);
  // The item list is per store: the first section for iOS builds, the second for Android.
  size_t itemSection = device.ios ? 0 : device.android ? 1 : sections.size();
  if (itemSection < sections.size()) {
    if (auto items = proto::decodeItemList(sections[itemSection])) events_.itemListArrived(*items);
  }
  if (sections.size() > 2) internalGotIPfile(sections[2], false);
  if (sections.size() > 3) internalGotIPfile(sections[3], true);
}

}  // namespace wrendal

// wrendal-loadtest: plays N real protocol clients against one game server on loopback and prints
// what it measured, as a table and as one JSON line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "loadtest/load_run.h"

namespace {

const char* usage() {
  return "Usage: wrendal-loadtest [options]\n"
         "  --host A           game server address, loopback only (default 127.0.0.1)\n"
         "  --port N           game server port (default 8500)\n"
         "  --clients N        clients playing at once, 1 to 5000 (default 50)\n"
         "  --seconds S        length of the measured stretch (default 30, at most 3600)\n"
         "  --ramp S           clients join spread over S seconds (default 5)\n"
         "  --idle             never steer or boost\n"
         "  --ws               connect as a page does, over WebSocket\n"
         "  --newcomers N      N of the clients play as newcomers: clear of others, games of at most\n"
         "                     --trial-cap, begun once everyone is in (reported apart)\n"
         "  --no-respawn       do not play again after a death\n"
         "  --trials N         one client, N games in a row, each until death or --trial-cap\n"
         "  --trial-cap S      longest game of a trial (default 60)\n"
         "  --server-pid PID   report this process's CPU and memory over the measured stretch\n"
         "  --seed N           seed of the clients' choices\n"
         "  --json             print only the JSON line\n";
}

// Succeeds only if the whole string is one number within lo..hi, both ends included; on failure
// out keeps its old value. For "50x" strtod stops at the x, so *end is not zero and the text is
// refused. The range test is written as a negation so that "nan", which fails every comparison, is
// refused too.
bool number(const char* s, double lo, double hi, double& out) {
  if (!s || !*s) return false;
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (*end || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  loadtest::LoadConfig cfg;
  bool jsonOnly = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage(), stdout);
      return 0;
    }
    if (a == "--idle") { cfg.idle = true; continue; }
    if (a == "--ws") { cfg.webSocket = true; continue; }
    if (a == "--no-respawn") { cfg.respawn = false; continue; }
    if (a == "--json") { jsonOnly = true; continue; }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "wrendal-loadtest: %s needs a value\n\n%s", a.c_str(), usage());
      return 2;
    }
    const char* v = argv[++i];
    double d = 0;
    bool ok = true;
    if (a == "--host") cfg.host = v;
    else if (a == "--port") ok = number(v, 1, 65535, d), cfg.port = int(d);
    else if (a == "--clients") ok = number(v, 1, 5000, d), cfg.clients = int(d);
    else if (a == "--seconds") ok = number(v, 0.1, 3600, d), cfg.seconds = d;
    else if (a == "--ramp") ok = number(v, 0, 600, d), cfg.rampSeconds = d;
    else if (a == "--newcomers") ok = number(v, 0, 5000, d), cfg.newcomers = int(d);
    else if (a == "--trials") ok = number(v, 1, 1000, d), cfg.trials = int(d);
    else if (a == "--trial-cap") ok = number(v, 1, 3600, d), cfg.trialCapS = d;
    else if (a == "--server-pid") ok = number(v, 1, 4194304, d), cfg.serverPid = int(d);
    else if (a == "--seed") ok = number(v, 0, 2147483647, d), cfg.seed = uint64_t(d);
    else {
      std::fprintf(stderr, "wrendal-loadtest: unknown option %s\n\n%s", a.c_str(), usage());
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "wrendal-loadtest: bad value for %s: %s\n", a.c_str(), v);
      return 2;
    }
  }
  loadtest::LoadReport r;
  std::string error;
  if (!loadtest::runLoad(cfg, r, error)) {
    std::fprintf(stderr, "wrendal-loadtest: %s\n", error.c_str());
    return 2;
  }
  if (!jsonOnly) {
    std::printf("clients %d, measured %.1f s\n", r.clients, r.seconds);
    std::printf("  bytes in per client per second   %.0f\n", r.bytesPerClientSecond);
    std::printf("  pong round trip p50 / p99        %.2f / %.2f ms (%zu pongs)\n", loadtest::percentile(r.pongMs, 50),
                loadtest::percentile(r.pongMs, 99), r.pongMs.size());
    std::printf("  games %llu, deaths %llu, failed logins %llu\n", (unsigned long long)r.games,
                (unsigned long long)r.deaths, (unsigned long long)r.failedLogins);
    if (r.serverCpuPercent >= 0)
      std::printf("  server CPU %.1f %% of a core, RSS %.1f MB (peak %.1f MB)\n", r.serverCpuPercent, r.serverRssMb,
                  r.serverPeakRssMb);
  }
  if (!jsonOnly && cfg.newcomers > 0)
    std::printf("  newcomers' games %zu, median survival %.1f s\n", r.newcomerSurvivalS.size(),
                loadtest::percentile(r.newcomerSurvivalS, 50));
  std::printf("%s\n", loadtest::reportJson(cfg, r).c_str());
  return 0;
}

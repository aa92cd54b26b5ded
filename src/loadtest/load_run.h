#pragma once
// wrendal-loadtest: many real protocol clients against one game server on loopback. Each one
// connects, answers the challenge, logs in, reads its stream the way the game client does (snakes
// and pellets it holds, pongs), steers, boosts and pings; after a death it plays again. What it
// measures comes back as a LoadReport.
#include <cstdint>
#include <string>
#include <vector>

namespace loadtest {

struct LoadConfig {
  std::string host = "127.0.0.1";  // loopback only: the tool refuses any other address
  int port = 8500;
  int clients = 50;
  double seconds = 30;     // how long the measured stretch lasts, after everyone is in
  double rampSeconds = 5;  // clients join spread over this long
  bool idle = false;       // never steer or boost (a newcomer who does not steer)
  bool webSocket = false;  // connect as a page does: the stream in WebSocket messages
  // The first this many clients play as a newcomer would: they keep clear of the bodies and heads
  // they hold and of the rim, and go for pellets near by, without boosting. Their games are
  // reported apart (newcomerSurvivalS) and left out of survivalS.
  int newcomers = 0;
  bool respawn = true;     // play again after a death
  int trials = 0;          // >0: one client at a time, this many games, each ended by death or trialCapS
  double trialCapS = 60;
  uint64_t seed = 1;
  int serverPid = 0;       // >0: CPU and memory of this process over the measured stretch
  std::string nickPrefix = "load";
};

struct LoadReport {
  int clients = 0;
  double seconds = 0;  // the measured stretch
  uint64_t bytesIn = 0, bytesOut = 0;
  double bytesPerClientSecond = 0;
  std::vector<double> pongMs;       // round trips of the pings
  std::vector<double> survivalS;    // time from "a" to "v", or the cap for games that outlived it
  std::vector<double> newcomerSurvivalS;  // the same, of the newcomers' games
  std::vector<int> seenSnakes;      // per game: most other snakes held in its first 10 s
  std::vector<int> seenPellets;     // per game: most pellets held in its first 10 s
  uint64_t games = 0, deaths = 0, failedLogins = 0, unknownEaters = 0, unknownSnakes = 0;
  double serverCpuPercent = -1;     // of one core, over the measured stretch
  double serverRssMb = -1, serverPeakRssMb = -1;
};

// Runs the whole load and returns what it saw. Refuses (error set, false) a host that is not a
// loopback address and numbers out of their bounds.
bool runLoad(const LoadConfig& cfg, LoadReport& out, std::string& error);

// Percentile p (0..100) of v; 0 for an empty list.
double percentile(std::vector<double> v, double p);

// The report as one JSON object.
std::string reportJson(const LoadConfig& cfg, const LoadReport& r);

}  // namespace loadtest

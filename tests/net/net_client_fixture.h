#pragma once
// NetClient on its own: a World, the headless host's clock and generator, an empty name filter,
// and events that only record what the client asked of the game.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "filter/filter_state.h"
#include "host/host.h"
#include "host/http.h"
#include "net/net_client.h"
#include "net/net_events.h"
#include "net/remote_lists.h"
#include "world/world.h"

namespace nettest {

// Each call as a line ("died 12 champion", "dropped: why"), in order; settings in a map.
struct RecordingEvents : wrendal::NetEvents {
  std::vector<std::string> calls;
  std::string nickname = "Nickname";
  std::string lang = "en";
  std::map<std::string, std::string> settings;
  std::vector<wrendal::TodaysLongestLine> panel;
  wrendal::WordLists words;
  double own_heading = 0;
  int item_lines = -1;  // lines of the last item list; -1 while none came

  void connectStarted() override { calls.push_back("connect started"); }
  void attemptStarting() override { calls.push_back("attempt"); }
  void connectionOpened() override { calls.push_back("opened"); }
  void gameStarted() override { calls.push_back("game started"); }
  void connectAbandoned(const std::string& why) override { calls.push_back("abandoned: " + why); }
  void gameDropped(const std::string& why) override { calls.push_back("dropped: " + why); }
  void ownSnakeAppeared(double heading) override {
    own_heading = heading;
    calls.push_back("own snake");
  }
  void ownSnakeDied(double score, bool champion) override {
    calls.push_back("died " + std::to_string(int(score)) + (champion ? " champion" : ""));
  }
  void victoryMessageStored() override { calls.push_back("message stored"); }
  void todaysLongestChanged(const std::vector<wrendal::TodaysLongestLine>& lines) override {
    panel = lines;
    calls.push_back("todays longest");
  }
  std::string nicknameEntered() override { return nickname; }
  std::string language() override { return lang; }
  std::optional<long long> storedNumber(const std::string& key) override {
    auto it = settings.find(key);
    if (it == settings.end()) return std::nullopt;
    return std::stoll(it->second);
  }
  void storeSetting(const std::string& key, const std::string& value) override { settings[key] = value; }
  void nicknameRefused() override { calls.push_back("nickname refused"); }
  void wordListsArrived(const wrendal::WordLists& lists) override {
    words = lists;
    calls.push_back("word lists");
  }
  void itemListArrived(const std::vector<std::string>& lines) override {
    item_lines = int(lines.size());
    calls.push_back("item list");
  }
  void extraButtonPictureArrived(const host::DecodedPicture&) override { calls.push_back("extra picture"); }
};

struct NetClientAlone {
  host::HeadlessHost host;
  wrendal::World world{host.random()};
  wrendal::FilterState filter;
  RecordingEvents events;
  wrendal::NetClient net{host, world, events, filter};

  NetClientAlone() {
    net.web_host_url = "http://127.0.0.1:1";  // nothing may reach a web host someone else runs
  }
  void feed(const std::vector<uint8_t>& f) { net.receiveGameFrame(f.data(), f.size()); }
};

}  // namespace nettest

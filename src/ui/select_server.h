#pragma once
// The server-select dialog: every IPv4 game server of the server lists once, each pinged on its
// own, sorted by round trip and shown ten to a page with a five-bar signal indicator. The player's
// pick (none: automatic) is what connect uses.
#include <memory>
#include <string>
#include <vector>

#include "gpu/display.h"
#include "input/button.h"

namespace wrendal {

class Menus;
class Mode4Socket;
struct ServerRecord;

// One listed server.
struct ServerInfo {
  std::string ipAddress;
  int port = 0;
  std::string countryName = "Unknown";
  std::vector<double> pingsTime;   // round trips of the current pass, ms
  double pingTime = 100000;        // their mean; 100000 while none has come back
  double lastPingTime = 0;         // when the last "p" went out
  int signalStrength = 0;          // bars lit, 0..5
  std::shared_ptr<Mode4Socket> ps;  // the running probe
};

// A server entry of the visible page: a button with its own captions and bars.
struct ServerButton : Button {
  int btnIndex = 0;                       // slot 0..9
  gpu::Image* bg = nullptr;               // the entry's plate (also its touch area)
  gpu::Image* picked = nullptr;           // ring around the entry of the picked server
  gpu::QuadBatch* ip_batch = nullptr;     // host text
  gpu::QuadBatch* ping_batch = nullptr;   // "Ping time: 34 ms" or "Ping..."
  gpu::QuadBatch* bars_batch = nullptr;   // the five signal bars
};

class SelectServer : public gpu::Container {
 public:
  explicit SelectServer(Menus& menus);
  ~SelectServer() override;

  Menus& menus;

  std::vector<std::shared_ptr<ServerInfo>> serversInfo;
  ServerButton ipButtons[10];
  int currentPage = 1;
  int maxPage = 1;
  std::shared_ptr<ServerInfo> currentServer;  // none: automatic
  double bestPingTime = -1, worstPingTime = -1;
  int bgWidth = 200, bgHeight = 60;
  gpu::QuadBatch* pages_batch = nullptr;
  gpu::QuadBatch* server_selected_batch = nullptr;

  gpu::Image* ssbg_ii = nullptr;
  Button selectserversclosebtn, selectserversokbtn, selectserversrefreshbtn, prevserverbtn, nextserverbtn;

  void addButtons();
  void addServerInfo(const std::vector<std::shared_ptr<ServerRecord>>& records, bool ipv6);
  ServerInfo* getSelectedServer() const { return currentServer.get(); }
  void updatePageInfo();
  void resetPingServers();
  void orderButtons(double width, double height);
  void enableIpButtons(bool on);
  // every control of the dialog: close, play, refresh, the arrows and the entries
  void enableControls(bool on);
  void pickSlot(int k);
  void clickPlay();
  void clickClose();
  // Ends every probe now: the menus, and the socket service with the game, go before this layer,
  // which the scene keeps.
  void dropProbes();

  // the steps of updatePageInfo
  void sortServersInfo();
  void getAveragePingTime(ServerInfo& s, std::string& text) const;
  void updateSignalStrength(ServerInfo& s, double best, double worst) const;
  void drawSlot(ServerButton& b, ServerInfo* s);
  void drawSelectedLabel();

 private:
  ServerInfo* ownerOf(const Mode4Socket* ps);
  std::shared_ptr<gpu::Texture> white_;  // the bars' picture, tinted
  std::weak_ptr<bool> alive_;            // expires with the menus
};

}  // namespace wrendal

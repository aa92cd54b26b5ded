#pragma once
// The game's side of NetClient: what a connection change or a message does to the screens, the
// menus, the settings store and the HUD's panels.
#include <optional>
#include <string>
#include <vector>

#include "net/net_events.h"

namespace wrendal {

class Main;

class NetBridge final : public NetEvents {
 public:
  explicit NetBridge(Main& m) : m_(m) {}

  void connectStarted() override;
  void attemptStarting() override;
  void connectionOpened() override;
  void gameStarted() override;
  void connectAbandoned(const std::string& why) override;
  void gameDropped(const std::string& why) override;
  void ownSnakeAppeared(double heading) override;
  void ownSnakeDied(double final_score, bool champion) override;
  void victoryMessageStored() override;
  void todaysLongestChanged(const std::vector<TodaysLongestLine>& lines) override;
  std::string nicknameEntered() override;
  std::string language() override;
  std::optional<long long> storedNumber(const std::string& key) override;
  void storeSetting(const std::string& key, const std::string& value) override;
  void nicknameRefused() override;
  void wordListsArrived(const WordLists& lists) override;
  void itemListArrived(const std::vector<std::string>& lines) override;
  void extraButtonPictureArrived(const host::DecodedPicture& picture) override;

 private:
  // The player is back at the menu after the server dropped a running game.
  void menuAfterDrop();

  Main& m_;
};

}  // namespace wrendal

// The game's side of NetClient: the screens and menus a connection change brings, the ending a
// death message starts, today's longest panel drawn, the settings and downloads handed on; and
// Main's forwarders while their callers move to the client.
#include "shell/net_bridge.h"

#include "base/log.h"
#include "host/http.h"
#include "net/net_client.h"
#include "net/remote_lists.h"
#include "shell/main.h"

namespace wrendal {

void NetBridge::connectStarted() { m_.menus.showCancelConnect(true); }

void NetBridge::attemptStarting() {
  m_.resetGame();
  // no music and no banner in a game
  m_.stopBgSound();
  m_.hideBannerAd();
}

void NetBridge::connectionOpened() { m_.showGame(); }

void NetBridge::gameStarted() {
  m_.showGameControls();  // the joystick goes back to its centre too
  m_.menus.showCancelConnect(false);
}

void NetBridge::connectAbandoned(const std::string& why) {
  Main& m = m_;
  m.resetGame();
  if (m.minimap_ii) m.minimap_ii->visible = false;
  if (m.myloc_ii) m.myloc_ii->visible = false;
  // the menu never left the screen: only its buttons and the spinner changed
  m.jcfr = 0;
  m.applyPassage(1, 1);
  if (m.connect_spinner_ii) m.connect_spinner_ii->visible = false;
  m.menus.showCancelConnect(false);
  m.menus.setMenuButtons(true, true);
  m.menus.setMenuButtonsAlpha(1);
  if (m.menus.sharebtn.ii) m.menus.enableBtn(m.menus.sharebtn);
  m.menus.showNotice(why);
}

void NetBridge::gameDropped(const std::string& why) {
  m_.resetGame();
  menuAfterDrop();
  if (!why.empty()) m_.menus.showNotice(why);
}

void NetBridge::menuAfterDrop() {
  Main& m = m_;
  // A champion's message can no longer be sent: the field fades out and the menu back in, as
  // when the server confirms it.
  if (m.menus.want_victory_message) {
    victoryMessageStored();
    return;
  }
  // Nothing else would bring the menu back: let the game's exit passage run at once, without
  // an advert, and the deferred close tidy up after it.
  if (m.dead_mtm != -1) return;
  m.dead_mtm = m.stg.nowMs() - 1601;
  if (m.dead_mtm == -1) m.dead_mtm = -2;
  m.want_ad = false;
  m.endingScreens(false);
}

void NetBridge::ownSnakeAppeared(double heading) { m_.input.twang = heading; }

void NetBridge::ownSnakeDied(double final_score, bool champion) {
  Main& m = m_;
  m.final_score = final_score;
  const long long score = (long long)final_score;
  // the two death texts, with the best length kept
  std::string first = "Your final length was " + std::to_string(score) + "!";
  std::string second;
  long long best = 0;
  if (m.storedNumber("best_score", best) && score <= best) {
    second = "Your best length ever was " + std::to_string(best);
  } else {
    m.setSo("best_score", std::to_string(score));
    second = "That is your best score so far!";
  }
  // the ending set-up; the day's champion is asked for a message first
  m.dead_mtm = m.stg.nowMs();
  if (m.dead_mtm == -1) m.dead_mtm = -2;
  m.want_ad = true;
  m.showDeathScreen(first, second, champion);
}

void NetBridge::victoryMessageStored() { m_.menus.victoryMessageDone(); }

void NetBridge::todaysLongestChanged(const std::vector<TodaysLongestLine>& lines) {
  Main& m = m_;
  if (m.victor_batch) m.victor_batch->clear();
  double y = 10;
  for (const TodaysLongestLine& l : lines) {
    if (l.owner_message) {
      const TextExtent e =
          m.drawText(l.text, m.victor_batch, 10, y, {.colour = 0xFFFFFF, .alpha = 0.75, .maxWidth = 230, .wrap = true});
      y += e.h + 8;
    } else {
      const TextStyle style{.size = 11, .colour = 0xFFFFFF, .alpha = 0.35, .maxWidth = l.max_width, .wrap = true};
      y += m.drawText(l.text, m.victor_batch, 13, y, style).h;
    }
  }
}

std::string NetBridge::nicknameEntered() { return m_.menus.nicknameText(); }

std::string NetBridge::language() { return m_.lang; }

std::optional<long long> NetBridge::storedNumber(const std::string& key) {
  long long v = 0;
  if (!m_.storedNumber(key, v)) return std::nullopt;
  return v;
}

void NetBridge::storeSetting(const std::string& key, const std::string& value) { m_.setSo(key, value); }

void NetBridge::nicknameRefused() { m_.want_erase_nick_tf = true; }

void NetBridge::wordListsArrived(const WordLists& lists) {
  FilterState& f = m_;
  f.flt_a.insert(f.flt_a.end(), lists.flt_a.begin(), lists.flt_a.end());
  f.flt_g.insert(f.flt_g.end(), lists.flt_g.begin(), lists.flt_g.end());
  f.flt_w.insert(f.flt_w.end(), lists.flt_w.begin(), lists.flt_w.end());
  base::logf("word lists: %zu flt_a, %zu flt_g, %zu flt_w", f.flt_a.size(), f.flt_g.size(), f.flt_w.size());
}

void NetBridge::itemListArrived(const std::vector<std::string>& lines) { m_.gamtd(lines); }

void NetBridge::extraButtonPictureArrived(const host::DecodedPicture& picture) { m_.loadedExtraButton(picture); }

// ----- Main's forwarders, while their callers move to the client
NetState& Main::netState() { return net; }
const NetState& Main::netState() const { return net; }
void Main::connect() { net.connect(); }
void Main::cancelConnect() { net.cancelConnect(); }
bool Main::connectUnderWay() const { return net.connectUnderWay(); }
bool Main::closeGameSocket() { return net.closeGameSocket(); }
void Main::resetNetGameState() { net.resetGameState(); }
void Main::markGameServerTainted() { net.markGameServerTainted(); }
void Main::stepConnectWatch() { net.stepConnectWatch(currentTime); }
void Main::sendPingIfDue() { net.sendPingIfDue(currentTime, choosing_skin); }
void Main::loadInitialData() { net.loadInitialData(); }

}  // namespace wrendal

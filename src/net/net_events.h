#pragma once
// NetEvents: what the net client asks of the game around it. The client applies what arrives to
// the World itself; everything else a message or a connection change does (screens, menus, the
// settings store, the HUD's panels) it asks for here. The shell implements it; tests implement
// it to watch what the client does.
#include <optional>
#include <string>
#include <vector>

namespace host {
struct DecodedPicture;
}

namespace wrendal {

struct WordLists;

// A line of today's-longest panel: the owner's message (quoted, larger) or a smaller line under
// it, wrapped at max_width layout units.
struct TodaysLongestLine {
  std::string text;
  bool owner_message = false;
  double max_width = 240;
};

class NetEvents {
 public:
  virtual ~NetEvents() = default;

  // ----- the connection's life
  // The player asked for an online game (a fresh start, not a retry): Cancel is offered.
  virtual void connectStarted() = 0;
  // An attempt begins, the first and every retry: the world is emptied and the game's controls
  // and batches are as at start (resetGame); no music, no banner.
  virtual void attemptStarting() = 0;
  // The socket is open: the game comes into view behind the spinner (showGame).
  virtual void connectionOpened() = 0;
  // The setup message arrived: the game runs; controls shown, Cancel taken away.
  virtual void gameStarted() = 0;
  // The attempt ended before a game (Cancel, Esc or the watch's give-up): the world is emptied
  // and the menu is usable again, with `why` under the play buttons ("" for nothing).
  virtual void connectAbandoned(const std::string& why) = 0;
  // The server dropped a running game (closed, or went silent): the world is emptied and the
  // menu comes back, with `why` under the play buttons ("" leaves the notice as it is).
  virtual void gameDropped(const std::string& why) = 0;

  // ----- messages about the own game
  // The own snake came into view, heading `heading`: the steering starts from there.
  virtual void ownSnakeAppeared(double heading) = 0;
  // The own snake died ("v" 0), or is the day's longest ("v" 1: a message may follow), with its
  // length score.
  virtual void ownSnakeDied(double final_score, bool champion) = 0;
  // The server stored the champion's message ("v" 2): its field goes.
  virtual void victoryMessageStored() = 0;
  // Today's longest changed: the panel's lines, top down (none: the panel is empty).
  virtual void todaysLongestChanged(const std::vector<TodaysLongestLine>& lines) = 0;

  // ----- what the client reads of the game
  virtual std::string nicknameEntered() = 0;  // the nickname field's text as it stands
  virtual std::string language() = 0;         // the game's two-letter language
  // A value in the settings store in plain decimal form; none when missing or not a number.
  virtual std::optional<long long> storedNumber(const std::string& key) = 0;
  virtual void storeSetting(const std::string& key, const std::string& value) = 0;
  // The login sent an empty name in place of a refused one: the field is emptied once the
  // game has faded in (the iOS rule).
  virtual void nicknameRefused() = 0;

  // ----- downloads from the web host
  virtual void wordListsArrived(const WordLists& lists) = 0;  // added to the name filter's lists
  virtual void itemListArrived(const std::vector<std::string>& lines) = 0;  // the gamtd hook
  // Each extra-button picture that loaded, in arrival order.
  virtual void extraButtonPictureArrived(const host::DecodedPicture& picture) = 0;
};

}  // namespace wrendal

// The game's side of World: the frame's values handed in, what a world step means for the
// screens (the world layer's zoom and scroll, the pellets shown, the death screen), and the
// parts of starting and ending a game that belong to the menus, the controls and the connection.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "shell/main.h"
#include "world/language_texts.h"
#include "world/world.h"

namespace wrendal {

namespace {

// The first n characters of a UTF-8 text (whole characters, never half of one).
std::string firstChars(const std::string& s, size_t n) {
  size_t count = 0, i = 0;
  while (i < s.size()) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
    ++i;
  }
  return s.substr(0, i);
}

std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void Main::WorldBridge::ownSnakeDiedOffline() { m.endSinglePlayer(); }

void Main::WorldBridge::clearMovingFood() {
  if (m.moving_food_batch) m.moving_food_batch->clear();
}

void Main::WorldBridge::showMovingFood(const Food& f, double x, double y, double alpha, double scale) {
  m.stampFood(m.moving_food_batch, f, x, y, alpha, scale);
}

void Main::WorldBridge::foodSettled(Food& f) { m.joinFoodBatch(f); }

void Main::updateSnakes() { world_.updateSnakes(frame(), single_player, world_bridge_); }

void Main::updatePreys() { world_.updatePreys(frame()); }

void Main::updateFoods() { world_.updateFoods(frame(), world_bridge_); }

void Main::updateCamera() {
  if (world_.snake) {
    if (auto zoom = world_.updateCamera(mww2, mhh2, choosing_skin)) zoomWorldLayer(*zoom);
    // the world moves under the view; the background scrolls with it
    if (game_layer) game_layer->setPosition(float(-world_.view_xx), float(-world_.view_yy));
    if (bg_layer) bg_layer->setPosition(float(world_.bgx), float(world_.bgy));
    showFoodBatchesInView();
  }
  // The cell batches pellets left this frame are rebuilt before anything is drawn.
  upkeepFoodBatches();
}

void Main::steerOwnSnakeOffline() {
  if (!world_.snake || !input.steeringMoved()) return;
  const Steering s = input.takeSteering(inputContext(), stage());
  world_.steerOwnSnake(s.heading, s.eyes, s.source != SteerSource::Touch);
}

void Main::eyesFollow(const Steering& s) {
  if (s.eyes) world_.lookAlong(s.heading);
}

void Main::buildRendererTables() { world_.buildVectorTables(); }

void Main::offlineResultTexts(std::string& first, std::string& second) {
  const long long score = (long long)final_score;
  const LanguageTexts& t = languageTexts(lang);
  first = std::string(t.final_was) + " " + std::to_string(score) + "!";
  long long best = 0;
  if (storedNumber("best_score", best)) {
    if (score > best) {
      setSo("best_score", std::to_string(score));
      second = t.best_so_far;
    } else {
      second = std::string(t.best_ever) + "  " + std::to_string(best);
    }
  } else {
    setSo("best_score", std::to_string(score));
    second = t.best_so_far;
  }
}

void Main::endSinglePlayer() {
  if (!world_.snake) return;
  final_score = world_.ownLengthScore();
  std::string first, second;
  offlineResultTexts(first, second);
  dead_mtm = currentTime == -1 ? -2 : currentTime;
  want_ad = true;
  showDeathScreen(first, second);
}

void Main::playOffline(int parts, Button* b) {
  menus.releaseTextFocus();
  if (menus.offlineStartBlocked() || playing || dead_mtm != -1 || (b && b->disabled)) return;
  hideBannerAd();
  menus.menuToGame();
  resetGame();
  world_.useOfflineArena();
  playing = true;
  single_player = true;
  showGameControls();
  // the nickname
  std::string nick = menus.nicknameText();
  if (nick == "Nickname") nick = "";
  if (is_android && lower(nick) == "lanterns1987") {
    setSo("snakercv", "42");
    nick = "";
  }
  nick = firstChars(nick, 24);
  if (is_ios && nicknameRejected(nick)) {
    nick = "";
    want_erase_nick_tf = true;
  }
  long long stored = 0;
  int skin = storedNumber("snakercv", stored) && stored >= -2147483647 && stored <= 2147483647 ? int(stored) : 38;
  world_.startOfflineGame(parts, nick, skin);
  input.twang = world_.snake->wang;
  showGame();
}

void Main::showGame() {
  if (minimap_ii) minimap_ii->visible = true;
  if (myloc_ii) myloc_ii->visible = true;
  jcfr = 0;
}

void Main::resetGame() {
  closeGameSocket();
  want_close_socket = false;
  if (moving_food_batch) moving_food_batch->clear();
  for (auto& b : world_.food_batches) {
    b->batch->clear();
    b->count = 0;
    b->used = false;
    b->shown = false;
    b->regenerating = false;
    b->batch->visible = false;
  }
  for (gpu::QuadBatch* qb : {snake_batch, snake_skin_batch_1, snake_skin_batch_2, snake_skin_batch_3, snake_add_batch,
                             highscore_batch, length_batch})
    if (qb) qb->clear();
  resetControls();
  world_.clearGame();
  connected = false;
  wfpr = false;
  lagging = false;
  playing = false;
  single_player = false;
  input.snake_wmd = false;
  lag_mult = 1;
  resetNetGameState();
}

}  // namespace wrendal

// The end of a game: the two death texts with the best score, the ending set-up that brings the
// menu back under the fading game (or the victory-message field for the day's champion), the
// victory field's fade back to the menu, and the share and save-message buttons.
#include <cmath>
#include <cstdio>

#include "net/net_client.h"
#include "ui/menus.h"
#include "world/world.h"

namespace wrendal {

namespace {

const char* const kShareSubject = "I just played Wrendal";
const char* const kGameWebAddress = "https://wrendal.example/";

// A length as the game writes it: whole numbers without a fraction.
std::string numberText(double v) {
  char buf[64];
  if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  } else {
    std::snprintf(buf, sizeof buf, "%.15g", v);
  }
  return buf;
}

}  // namespace

void Menus::showDeathScreen(const std::string& first_line, const std::string& second_line) {
  // room for the two lines under a smaller logo, from now until the program ends
  gpu::Image* logo_ii = layers_.logo;
  gpu::QuadBatch* final_text_batch = layers_.final_text;
  if (logo_ii) {
    logo_ii->setScale(0.5f);
    logo_ii->y = -120;
  }
  final_text_1 = first_line;
  final_text_2 = second_line;
  if (final_text_batch) {
    final_text_batch->clear();
    font.drawText(first_line, final_text_batch, 0, -111, {.size = 18, .colour = 0xFFFFFF, .align = TextAlign::centre});
    font.drawText(second_line, final_text_batch, 0, -84,
                  {.size = 13, .colour = 0xFFFFFF, .alpha = 0.5, .align = TextAlign::centre});
  }
}

bool Menus::endingScreens(bool victory) {
  // 2. the menu comes back underneath, invisible until the passage fades it in
  gpu::Container* login_layer = layers_.login;
  if (connect_spinner_) connect_spinner_->visible = false;
  if (login_layer) {
    login_layer->visible = true;
    login_layer->alpha = 0;
  }
  for (gpu::Container* h : {nick_input_mc, victory_input_mc}) {
    if (!h) continue;
    h->alpha = 0;
    h->visible = false;
  }
  if (!victory) {
    // 3. menu variant
    if (nick_input_mc) nick_input_mc->visible = true;
    addToOverlay(nick_input_mc);
    setMenuButtons(true, true);
    setBtnVisible(sharebtn, has_generic_share);
    enableBtn(sharebtn);
    setBtnVisible(savemsgbtn, false);
    return true;
  }
  // 4. victory variant: the field and its save button instead of the menu
  if (victory_input_mc) victory_input_mc->visible = true;
  addToOverlay(victory_input_mc);
  setMenuButtons(false, false);
  setBtnVisible(sharebtn, false);
  setBtnAlpha(savemsgbtn, 1);
  setBtnVisible(savemsgbtn, true);
  enableBtn(savemsgbtn);
  want_victory_message = true;
  return false;
}

void Menus::victoryMessageDone() {
  want_victory_message = false;
  want_hide_victory = 1;
  hvfr = 0;
  disableBtn(savemsgbtn);
}

void Menus::stepVictoryHide(const Frame& f) {
  if (want_hide_victory == 0) return;
  hvfr += f.units * 0.02;
  if (want_hide_victory == 1) {
    double a = 1 - std::min(hvfr, 1.0);
    if (victory_input_mc) victory_input_mc->alpha = float(a);
    setBtnAlpha(savemsgbtn, a);
    if (hvfr >= 1) {
      hvfr = 0;
      want_hide_victory = 2;
      if (nick_input_mc) {
        nick_input_mc->alpha = 0;
        nick_input_mc->visible = true;
      }
      addToOverlay(nick_input_mc);
      removeFromOverlay(victory_input_mc);
      setBtnVisible(savemsgbtn, false);
      disableBtn(savemsgbtn);
      setMenuButtons(true, true);
      setMenuButtonsAlpha(0);
      setBtnAlpha(sharebtn, 0);
      if (has_generic_share) {
        setBtnVisible(sharebtn, true);
        enableBtn(sharebtn);
      }
    }
    return;
  }
  double a = std::min(hvfr, 1.0);
  if (nick_input_mc) nick_input_mc->alpha = float(a);
  setMenuButtonsAlpha(a);
  setBtnAlpha(sharebtn, a);
  if (hvfr >= 1) {
    hvfr = 0;
    want_hide_victory = 0;
  }
}

void Menus::clickShare() {
  const GameGates g = host.gates();
  if (g.playing || sharebtn.disabled || !has_generic_share) return;
  host.share(kShareSubject, std::string("I just played Wrendal and got a length of ") + numberText(g.final_score) +
                                "! Can you beat that? " + kGameWebAddress);
}

void Menus::clickSaveMessage() {
  if (savemsgbtn.disabled) return;
  disableBtn(savemsgbtn);
  std::string msg = victory_tf ? victory_tf->text() : std::string();
  if (msg.size() > 140) msg.resize(140);
  // the placeholder goes out as it stands when nothing was typed
  net.sendVictoryMessage(msg, world.protocol_version);
}

}  // namespace wrendal

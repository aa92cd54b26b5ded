// The end of a game: the two death texts with the best score, the ending set-up that brings the
// menu back under the fading game (or the victory-message field for the day's champion), the
// victory field's fade back to the menu, and the share and save-message buttons.
#include <cmath>
#include <cstdio>

#include "net/net_client.h"
#include "shell/main.h"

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

void Main::showDeathScreen(const std::string& first_line, const std::string& second_line, bool victory) {
  // room for the two lines under a smaller logo, from now until the program ends
  if (logo_ii) {
    logo_ii->setScale(0.5f);
    logo_ii->y = -120;
  }
  final_text_1 = first_line;
  final_text_2 = second_line;
  if (final_text_batch) {
    final_text_batch->clear();
    drawText(first_line, final_text_batch, 0, -111,
             {.size = 18, .colour = 0xFFFFFF, .align = TextAlign::centre});
    drawText(second_line, final_text_batch, 0, -84,
             {.size = 13, .colour = 0xFFFFFF, .alpha = 0.5, .align = TextAlign::centre});
  }
  // the caller has set dead_mtm and want_ad
  endingScreens(victory);
}

void Main::endingSetUp(bool victory) {
  // the death pause starts now
  dead_mtm = stg.nowMs();
  if (dead_mtm == -1) dead_mtm = -2;  // -1 means "no ending"
  want_ad = true;
  endingScreens(victory);
}

void Main::endingScreens(bool victory) {
  // 2. the menu comes back underneath, invisible until the passage fades it in
  if (connect_spinner_ii) connect_spinner_ii->visible = false;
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
    if (!single_player) want_close_socket = true;
  } else {
    // 4. victory variant: the field and its save button instead of the menu
    if (victory_input_mc) victory_input_mc->visible = true;
    addToOverlay(victory_input_mc);
    setMenuButtons(false, false);
    setBtnVisible(sharebtn, false);
    setBtnAlpha(savemsgbtn, 1);
    setBtnVisible(savemsgbtn, true);
    enableBtn(savemsgbtn);
    want_victory_message = true;
  }
}

void Main::stepVictoryHide() {
  if (want_hide_victory == 0) return;
  hvfr += vfr * 0.02;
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

void Main::clickShare() {
  if (playing || sharebtn.disabled || !has_generic_share) return;
  share(kShareSubject, std::string("I just played Wrendal and got a length of ") + numberText(final_score) +
                           "! Can you beat that? " + kGameWebAddress);
}

void Main::clickSaveMessage() {
  if (savemsgbtn.disabled) return;
  disableBtn(savemsgbtn);
  std::string msg = victory_tf ? victory_tf->text() : std::string();
  if (msg.size() > 140) msg.resize(140);
  // the placeholder goes out as it stands when nothing was typed
  net.sendVictoryMessage(msg, protocol_version);
}

}  // namespace wrendal

#pragma once
// The menus' own state (Menus holds it; the state dump reads it): buttons, text fields, the
// dialogs' fades, the skin chooser, the extra button and the ending. The button records themselves
// are in input/button.h (the touch handling and the menus share them).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gpu/display.h"
#include "host/text_field.h"
#include "input/button.h"

namespace host {
struct DecodedPicture;
}

namespace wrendal {

class PlayOffline;
class SelectServer;

// What one dialog over the menu does as its common fade runs: `enable` when it starts to appear
// (and when its menu button opens it), `opened` once it is fully shown, `disable` once it is gone.
// The dialog fills these when it builds its buttons.
struct DialogHooks {
  std::function<void()> enable = [] {};
  std::function<void()> opened = [] {};
  std::function<void()> disable = [] {};
};

// Plain facts about one button, for the state dump.
struct ButtonInfo {
  std::string name;
  bool enabled = false;
  bool visible = false;  // it and every container above it are visible
  double x = 0, y = 0, w = 0, h = 0;  // touch area, stage pixels
};

struct UiState {
  // --- buttons
  std::vector<Button*> down_btns;  // buttons whose press highlight still eases
  Button playbtn, offlinebtn, selectserverbtn, gamecenterbtn, skinbtn, settingsbtn;  // the main menu
  Button sharebtn, savemsgbtn;     // end of game: share, save the victory message
  Button cancelbtn;                // shown while an online game is being connected
  std::unique_ptr<Button> extrabtn1;  // made once its picture has downloaded; none before

  // --- text-entry fields, in the host's overlay above the GPU scene (device pixels)
  gpu::Container* native_overlay = nullptr;  // the host's layer above the scene
  std::unique_ptr<host::TextField> nick_tf, victory_tf;
  gpu::Container* nick_input_mc = nullptr;     // holder of the nickname field and its capsule
  gpu::Container* victory_input_mc = nullptr;  // holder of the victory-message field
  // a holder taken out of the overlay waits here
  std::unique_ptr<gpu::DisplayObject> nick_input_out, victory_input_out;
  // victory field's placeholder
  std::string vic_ph = "You are today's champion! Enter your victory message for all to see!";

  // --- the three dialogs over the menu: shown, closing, fade 0..1
  bool settings_shown = false, hiding_settings = false;
  double stgsa = 0;  // settings dialog fade
  bool select_server_shown = false, hiding_select_server = false;
  double ssra = 0;  // server-select dialog fade
  bool play_offline_shown = false, hiding_play_offline = false;
  double pora = 0;  // play-offline dialog fade
  DialogHooks settings_dialog, select_server_dialog, play_offline_dialog;
  bool alwaysPlayOfflineSmall = false;  // the don't-ask-again choice, for this run only

  // --- the dialogs' own parts (play_offline_dialog, settings_dialog, select_server, skin_chooser,
  // extra_button)
  PlayOffline* play_offline = nullptr;    // play_offline_layer, as its class
  Button smallSnakebtn, bigSnakebtn, dontAskSnakebtn;  // play-offline: start small, start big, do not ask
  gpu::Image* startWithSprite = nullptr;               // the "Start with" caption of the play-offline dialog
  gpu::Image* pobg_ii = nullptr;                       // play-offline dialog background
  gpu::Image* sbg_ii = nullptr;           // settings dialog
  gpu::Image* sfa_ii = nullptr;                  // arrow-mode picture
  gpu::Image* sff_ii = nullptr;                  // classic-mode picture
  gpu::Image* sfj_ii = nullptr;                  // joystick-mode picture
  Button sfabtn, sffbtn, sfjbtn, settingsokbtn;  // the same pictures as buttons, and OK
  SelectServer* select_server = nullptr;  // select_server_layer, as its class
  bool ending_skin = false;               // skin chooser: OK pressed, fading out
  double cska = 0;                        // skin chooser buttons' opacity
  Button prevskinbtn, nextskinbtn, skinokbtn;  // skin chooser: previous, next, OK
  double extrabtn1_a = 0;                 // the extra button's fade-in
  std::shared_ptr<host::DecodedPicture> extrabtn_waiting;  // arrived before the menu existed

  // --- ending, victory message and sharing
  bool want_victory_message = false;  // the own snake is today's longest: ask for a message
  int want_hide_victory = 0;  // 0 none, 1 victory field fading out, 2 menu fading in
  double hvfr = 0;  // progress of the current step of that fade, 0..1
  bool has_generic_share = false;  // the host offers a share service
  std::string final_text_1, final_text_2;  // the death texts as drawn
  // A short message under the play buttons (a connect that gave up, a game server gone silent);
  // empty when none shows.
  std::string notice;
  gpu::QuadBatch* notice_batch = nullptr;
};

}  // namespace wrendal

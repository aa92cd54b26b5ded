// The settings dialog: three pictures of a snake following its control, one per control mode, the
// current one lit. A pick steers at once and is stored under "control_mode"; OK closes. The
// common dialog fade (login_screen.cpp) shows and hides the layer.
#include <string>

#include "render/interface_art_state.h"
#include "render/render_state.h"
#include "ui/menus.h"

namespace wrendal {

void Menus::buildSettingsDialog() {
  gpu::Container* settings_layer = layers_.settings;
  if (!settings_layer) return;
  auto bg = std::make_unique<gpu::Image>(artOf(art.sbg_t, 24, 24));
  bg->name = "sbg_ii";
  sbg_ii = settings_layer->addChild(std::move(bg));

  // At the listed sizes the pictures come out about equally tall, 386 * 0.4 = 154.4 against 455 *
  // 0.34 = 154.7, so they line up on their shared bottom edge at y = 50.
  struct Choice {
    Button* btn;
    gpu::Image** ii;
    const char* name;
    TextureRecord* t;
    float w, h;  // stand-in size
    double scale, x;
    int mode;
  } choices[] = {{&sfabtn, &sfa_ii, "sfabtn", art.sfa_t, 390, 386, 0.4, -180, 2},
                 {&sffbtn, &sff_ii, "sffbtn", art.sff_t, 390, 386, 0.4, 0, 1},
                 {&sfjbtn, &sfj_ii, "sfjbtn", art.sfj_t, 459, 455, 0.34, 180, 3}};
  for (const Choice& c : choices) {
    makeImageBtn(*c.btn, c.name, settings_layer, artOf(c.t, c.w, c.h), c.scale);
    auto* img = static_cast<gpu::Image*>(c.btn->ii);
    img->pivotX = img->texture.w / 2;  // bottom centre
    img->pivotY = img->texture.h;
    img->setPosition(float(c.x), 50);
    *c.ii = img;
    // The click handler runs after this table is gone, so it captures the number by value and not
    // the loop's reference.
    const int mode = c.mode;
    c.btn->clicked = [this, mode] { pickControlMode(mode); };
    disableBtn(*c.btn);
  }
  // Has to follow the loop, which sets the three picture pointers; null ones are skipped and would
  // stay unlit.
  showControlModeChoice();

  settingsokbtn.name = "settingsokbtn";
  makeTextBtn(settingsokbtn, settings_layer, " OK ");
  settingsokbtn.holder->y = 150;
  settingsokbtn.clicked = [this] { clickSettingsOk(); };
  disableBtn(settingsokbtn);

  // These hooks switch OK alone. The mode buttons go on in clickSettings and off in
  // clickSettingsOk, so they stop responding as soon as closing begins.
  settings_dialog.enable = [this] { enableBtn(settingsokbtn); };
  settings_dialog.disable = [this] { disableBtn(settingsokbtn); };
  settingsbtn.clicked = [this] { clickSettings(); };
}

void Menus::clickSettings() {
  if (want_hide_victory != 0 || select_server_shown || play_offline_shown) return;
  const GameGates g = host.gates();
  if (g.playing || g.dead_mtm != -1 || settings_shown) return;
  settings_shown = true;
  for (Button* b : {&sfabtn, &sffbtn, &sfjbtn}) enableBtn(*b);
}

// The host must take the mode first, because the redraw reads it back through gates().
void Menus::pickControlMode(int mode) {
  if (!settings_shown || hiding_settings) return;
  host.controlModeChosen(mode);
  showControlModeChoice();
}

// Mode 2, for example, leaves sfa_ii at 1 and dims the other two to 0.3; a value outside 1..3 dims
// all three.
void Menus::showControlModeChoice() {
  const int control_mode = host.gates().control_mode;
  if (sfa_ii) sfa_ii->alpha = control_mode == 2 ? 1.0f : 0.3f;
  if (sff_ii) sff_ii->alpha = control_mode == 1 ? 1.0f : 0.3f;
  if (sfj_ii) sfj_ii->alpha = control_mode == 3 ? 1.0f : 0.3f;
}

// settings_shown stays true here, so clickSettings refuses to reopen the dialog until that flag is
// cleared.
void Menus::clickSettingsOk() {
  if (!settings_shown || hiding_settings) return;
  hiding_settings = true;
  for (Button* b : {&sfabtn, &sffbtn, &sfjbtn}) disableBtn(*b);
}

}  // namespace wrendal

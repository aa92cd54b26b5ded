// The extra button: a picture and a link that the game's web host can put on the main menu. The
// first downloaded picture larger than 16 × 16 becomes the button; it fades in and then comes and
// goes with the other menu buttons.
#include <algorithm>

#include "base/log.h"
#include "host/http.h"
#include "net/net_client.h"
#include "ui/menus.h"

namespace wrendal {

void Menus::loadedExtraButton(const host::DecodedPicture& picture) {
  // one button per run, and only from a picture big enough to be one
  if (extrabtn1 || extrabtn_waiting) return;
  if (picture.width <= 16 || picture.height <= 16) return;
  if (picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) {
    base::logf("extra button: picture of %d x %d came with %zu pixels; ignored", picture.width, picture.height,
               picture.pixels.size());
    return;
  }
  if (!layers_.login) {
    // The GPU scene can come up after the download: the menu makes the button once it exists.
    extrabtn_waiting = std::make_shared<host::DecodedPicture>(picture);
    return;
  }
  // a texture of its own, shown at half size
  extrabtn1 = std::make_unique<Button>();
  Button& b = *extrabtn1;
  b.txr = std::make_shared<gpu::Texture>(picture.width, picture.height, picture.pixels, false);
  makeImageBtn(b, "extrabtn1", layers_.login, gpu::SubTexture(b.txr), 0.5);
  b.clicked = [this] { clickExtraButton(); };
  b.killed = [&b] {
    if (b.layer && b.ii) b.layer->disposeChild(b.ii);
    b.ii = nullptr;
    b.txr.reset();
  };
  // it joins the menu in whatever state the menu is in now
  extrabtn1_a = 0;
  setBtnAlpha(b, 0);
  setBtnVisible(b, skinbtn.ii && skinbtn.ii->visible);
  if (skinbtn.disabled) disableBtn(b);
  // lay the menu out again with the new button in it
  host.menusChanged();
}

void Menus::stepExtraButtonFade(const Frame& f) {
  if (!extrabtn1 || extrabtn1_a >= 1) return;
  extrabtn1_a = std::min(1.0, extrabtn1_a + std::min(0.04, f.units * 0.01));
  setBtnAlpha(*extrabtn1, extrabtn1_a);
}

void Menus::clickExtraButton() {
  if (want_hide_victory != 0 || settings_shown) return;
  const GameGates g = host.gates();
  if (g.playing || g.dead_mtm != -1) return;
  stg.openUrl(net.extrabtn_click_url);
}

}  // namespace wrendal

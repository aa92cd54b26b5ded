// The two text-entry fields, the nickname and the victory message. They float in the host's overlay
// above the whole GPU scene, in device pixels; each sits in its holder, centred on the holder's
// origin. A field takes the focus when it is touched, and gives it up when the touch lands
// elsewhere or Enter is pressed. Only a holder that is in the overlay can take the focus.
#include "net/net_client.h"
#include "ui/menus.h"

namespace wrendal {

namespace {

const char* const kNickPlaceholder = "Nickname";

bool shownOnScreen(const gpu::DisplayObject* o) {
  for (; o; o = o->parent)
    if (!o->visible) return false;
  return true;
}

// Maps a stage point into `o`'s own space; false when o is not in a tree that can be inverted.
bool toLocal(const gpu::DisplayObject& o, double sx, double sy, double& lx, double& ly) {
  gpu::Matrix m;
  for (const gpu::DisplayObject* p = &o; p; p = p->parent) m = gpu::Matrix::multiply(p->localMatrix(), m);
  double det = double(m.a) * m.d - double(m.b) * m.c;
  if (det == 0) return false;
  double x = sx - m.tx, y = sy - m.ty;
  lx = (m.d * x - m.c * y) / det;
  ly = (-m.b * x + m.a * y) / det;
  return true;
}

}  // namespace

void Menus::buildTextFields(double force_game_scale) {
  auto ov = newSprite();
  ov->name = "native_overlay";
  // The overlay works in device pixels: it undoes the scene root's layout scale.
  ov->setScale(float(force_game_scale));
  native_overlay = layers_.root->addChild(std::move(ov));

  host::TextFieldLook nick;
  nick.straight = 180;
  nick.fill = 0x0A5232;
  nick.drop_shadow = true;
  nick.max_chars = 24;
  nick_tf = std::make_unique<host::TextField>(nick);
  auto nh = newSprite();
  nh->name = "nick_input_mc";
  nick_tf->attach(*nh);
  nick_tf->setText(kNickPlaceholder);
  nick_tf->setAlpha(0.5);
  nick_tf->onFocusIn = [this] {
    if (nick_tf->text() == kNickPlaceholder) {
      nick_tf->setText("");
      nick_tf->setAlpha(1);
    }
  };
  nick_tf->onFocusOut = [this] {
    if (nick_tf->text().empty()) {
      nick_tf->setText(kNickPlaceholder);
      nick_tf->setAlpha(0.5);
    }
  };
  nick_input_mc = nh.get();
  nick_input_out = std::move(nh);

  host::TextFieldLook vic;
  vic.straight = 530;
  vic.fill = 0x4278BC;
  vic.drop_shadow = false;
  vic.outline = 4;
  vic.outline_rgb = 0xDDE3FF;
  vic.max_chars = 140;
  victory_tf = std::make_unique<host::TextField>(vic);
  auto vh = newSprite();
  vh->name = "victory_input_mc";
  victory_tf->attach(*vh);
  victory_tf->setText(vic_ph);
  victory_tf->setAlpha(0.4);
  victory_tf->onFocusIn = [this] {
    if (victory_tf->text() == vic_ph) {
      victory_tf->setText("");
      victory_tf->setAlpha(0.8);
    }
  };
  victory_tf->onFocusOut = [this] {
    if (victory_tf->text().empty()) {
      victory_tf->setText(vic_ph);
      victory_tf->setAlpha(0.4);
    }
  };
  victory_input_mc = vh.get();
  victory_input_out = std::move(vh);

  stg.onText = [this](const std::string& text) { onTextInput(text); };
}

std::string Menus::nicknameText() { return nick_tf ? nick_tf->text() : std::string(); }

void Menus::releaseTextFocus() {
  if (nick_tf) nick_tf->blur();
  if (victory_tf) victory_tf->blur();
}

void Menus::touchTextFields(double sx, double sy) {
  struct Candidate {
    host::TextField* tf;
    gpu::Container* holder;
  };
  for (Candidate c : {Candidate{nick_tf.get(), nick_input_mc}, Candidate{victory_tf.get(), victory_input_mc}}) {
    if (!c.tf || !c.holder || !inOverlay(c.holder) || !shownOnScreen(c.holder)) continue;
    double lx, ly;
    if (!toLocal(*c.holder, sx, sy, lx, ly) || !c.tf->hitTest(lx, ly)) continue;
    // one field has the focus at a time
    for (host::TextField* other : {nick_tf.get(), victory_tf.get()})
      if (other && other != c.tf) other->blur();
    c.tf->focus();
    return;
  }
  releaseTextFocus();
}

void Menus::onTextKey(const std::string& name) {
  // Esc backs out of a connect, whatever has the focus.
  if (name == "Escape" && net.connectUnderWay()) {
    net.cancelConnect();
    return;
  }
  for (host::TextField* tf : {nick_tf.get(), victory_tf.get()})
    if (tf && tf->focused()) tf->key(name);
}

void Menus::onTextInput(const std::string& text) {
  for (host::TextField* tf : {nick_tf.get(), victory_tf.get()})
    if (tf && tf->focused()) tf->typeText(text);
}

void Menus::updateTextFields() {
  double now = stg.nowMs();
  if (nick_tf) nick_tf->update(now);
  if (victory_tf) victory_tf->update(now);
}

bool Menus::inOverlay(const gpu::Container* holder) const {
  return holder && native_overlay && holder->parent == native_overlay;
}

void Menus::addToOverlay(gpu::Container* holder) {
  if (!holder || !native_overlay || inOverlay(holder)) return;
  std::unique_ptr<gpu::DisplayObject>& spare = holder == nick_input_mc ? nick_input_out : victory_input_out;
  if (spare.get() != holder) return;
  native_overlay->addChild(std::move(spare));
}

void Menus::removeFromOverlay(gpu::Container* holder) {
  if (!inOverlay(holder)) return;
  // A field that leaves the screen cannot keep the keyboard.
  host::TextField* tf = holder == nick_input_mc ? nick_tf.get() : victory_tf.get();
  if (tf) tf->blur();
  std::unique_ptr<gpu::DisplayObject>& spare = holder == nick_input_mc ? nick_input_out : victory_input_out;
  spare = native_overlay->removeChild(holder);
}

void Menus::scaleTextHolders(double scale, double alpha) {
  for (gpu::Container* h : {nick_input_mc, victory_input_mc}) {
    if (!h) continue;
    h->setScale(float(scale));
    h->alpha = float(alpha);
  }
}

host::TextField* Menus::focusedField() {
  for (host::TextField* tf : {nick_tf.get(), victory_tf.get()})
    if (tf && tf->focused()) return tf;
  return nullptr;
}

void Menus::stepTextLimits(double jcfr) {
  if (want_victory_message && victory_tf && victory_tf->text().size() > 140)
    victory_tf->setText(victory_tf->text().substr(0, 140));
  if (jcfr != 1 && nick_tf && nick_tf->text().size() > 24) nick_tf->setText(nick_tf->text().substr(0, 24));
  updateTextFields();
}

void Menus::gameFullyShown(bool erase_nickname) {
  removeFromOverlay(nick_input_mc);
  if (erase_nickname && nick_tf) nick_tf->setText("");
}

}  // namespace wrendal

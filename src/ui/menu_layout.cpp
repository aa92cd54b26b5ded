// Placing the main menu for the screen size seen at start-up (positions relative to the screen
// centre, in layout units), and the text-entry holders, which live in device pixels.
#include "ui/menus.h"

namespace wrendal {

namespace {

double widthOf(const Button& b) {
  if (!b.ii || b.ii->kind != gpu::DisplayObject::Kind::Image) return 0;
  return static_cast<const gpu::Image*>(b.ii)->width();
}

double heightOf(const Button& b) {
  if (!b.ii || b.ii->kind != gpu::DisplayObject::Kind::Image) return 0;
  return static_cast<const gpu::Image*>(b.ii)->height();
}

}  // namespace

void Menus::layout(const MenuLayout& l) {
  // The menu's own size: the screen's, or on a narrow screen the 4:3 one it is scaled down from.
  const double mww = l.menu_ww, mhh = l.menu_hh;
  // 2. the text holders: the stage's horizontal centre, 20 units above its vertical centre
  const double fgs = l.force_game_scale > 0 ? l.force_game_scale : 1;
  for (gpu::Container* h : {nick_input_mc, victory_input_mc}) {
    if (!h) continue;
    h->setScale(float(l.menu_passage_scale * l.menu_scale / fgs));  // the passages swell them too
    h->setPosition(float(l.ww / 2 / fgs), float((l.hh / 2 - 20 * l.menu_scale) / fgs));
  }
  // the fields rasterise at the size they are seen
  if (nick_tf) nick_tf->setPixelScale(l.menu_scale / fgs);
  if (victory_tf) victory_tf->setPixelScale(l.menu_scale / fgs);

  // 3. extra button, bottom left
  if (extrabtn1 && extrabtn1->ii)
    extrabtn1->ii->setPosition(float(128 - mww / 2), float(mhh / 2 - heightOf(*extrabtn1) - 8));

  // 4. left column
  if (gamecenterbtn.ii) gamecenterbtn.ii->setPosition(float(8 - mww / 2), float(8 - mhh / 2));
  if (selectserverbtn.ii) selectserverbtn.ii->setPosition(float(8 - mww / 2), float(78 - mhh / 2));
  if (skinbtn.ii) skinbtn.ii->setPosition(float(8 - mww / 2), float(148 - mhh / 2));
  // 5. top right
  if (settingsbtn.ii) settingsbtn.ii->setPosition(float(mww / 2 - widthOf(settingsbtn) - 8), float(8 - mhh / 2));
  // 6. the play buttons side by side under the centre, 2/9 of a button apart
  if (playbtn.ii) playbtn.ii->setPosition(float(-widthOf(playbtn) * 10 / 9), 55);
  if (offlinebtn.ii) offlinebtn.ii->setPosition(float(widthOf(offlinebtn) / 9), 55);
  // 7.-10. the dialogs over the menu
  layoutDialogs(l);
}

void Menus::fitArt() {
  // The menu pictures were drawn once, for the screen shape seen at start-up. Where the shape is
  // now on the other side of 3:2, they are shown at the size a start at this shape draws them.
  const bool squarish = stg.fullScreenHeight() > 0 && double(stg.fullScreenWidth()) / stg.fullScreenHeight() < 1.5;
  const double side = (squarish ? 0.7 : 1) / (squarish_screen_ ? 0.7 : 1);
  const double play = (squarish ? 0.8 : 1) / (squarish_screen_ ? 0.8 : 1);
  for (Button* b : {&selectserverbtn, &gamecenterbtn, &skinbtn, &settingsbtn})
    if (b->ii) b->ii->setScale(float(0.5 * side));
  for (Button* b : {&playbtn, &offlinebtn, &smallSnakebtn, &bigSnakebtn, &dontAskSnakebtn})
    if (b->ii) b->ii->setScale(float(0.5 * play));
  if (startWithSprite) startWithSprite->setScale(float(0.65 * play));
}

void Menus::layoutAfterBuild(const MenuLayout& l) {
  if (sharebtn.holder) sharebtn.holder->x = float(l.menu_ww2 - 78);
}

void Menus::setOverlayScale(double force_game_scale) {
  if (native_overlay) native_overlay->setScale(float(force_game_scale));
}

}  // namespace wrendal

// Buttons: a plain record made into a button by makeBtn (press, slide, release and click,
// enabling and disabling), the common text button with its rounded gradient bar, and the press
// animation that darkens a held button. Hit testing goes through the touch regions of input/.
#include <algorithm>
#include <cmath>

#include "host/bitmap.h"
#include "host/filters.h"
#include "input/input.h"
#include "ui/menus.h"

namespace wrendal {

namespace {

bool contains(const std::vector<Button*>& v, const Button* b) { return std::find(v.begin(), v.end(), b) != v.end(); }

// Is `o` drawn: it and every container above it visible?
bool shownOnScreen(const gpu::DisplayObject* o) {
  for (; o; o = o->parent)
    if (!o->visible) return false;
  return true;
}

// A rounded rectangle of w × h from (0, 0), corner radius r, each quarter circle traced with 33 points.
host::Path roundedRect(double w, double h, double r) {
  std::vector<host::Point> pts;
  auto corner = [&](double cx, double cy, double from) {
    for (int i = 0; i <= 32; ++i) {
      double a = from + (M_PI / 2) * i / 32;
      pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
  };
  corner(w - r, r, -M_PI / 2);    // top right
  corner(w - r, h - r, 0);        // bottom right
  corner(r, h - r, M_PI / 2);     // bottom left
  corner(r, r, M_PI);             // top left
  host::Path p;
  p.polygon(pts);
  return p;
}

}  // namespace

void Menus::makeBtn(Button& b) {
  input_.buttons.push_back(&b);
  b.uv = b.wuv = 1;
  if (!b.clicked) b.clicked = [] {};
  if (!b.killed) b.killed = [] {};
  b.touchDown = [this, &b] {
    if (b.disabled || b.down) return;
    b.down = true;
    b.wuv = 0.4;
    if (!contains(down_btns, &b)) down_btns.push_back(&b);
  };
  b.touchMove = [&b](TouchRegion& r) {
    if (b.down) b.wuv = r.inside ? 0.4 : 1;
  };
  b.touchUp = [&b](TouchRegion& r) {
    if (!b.down) return;
    b.down = false;
    if (r.inside) {
      b.uv = 0.4;  // even the shortest tap flashes
      b.clicked();
    }
    b.wuv = 1;
  };
}

void Menus::makeImageBtn(Button& b, const char* name, gpu::Container* layer, const gpu::SubTexture& tex, double scale) {
  auto img = std::make_unique<gpu::Image>(tex);
  img->name = name;
  img->setScale(float(scale));
  b.name = name;
  b.layer = layer;
  b.ii = layer->addChild(std::move(img));
  makeBtn(b);
}

void Menus::makeTextBtn(Button& b, gpu::Container* layer, const std::string& caption, uint32_t text_colour,
                        double text_size, uint32_t top_colour, uint32_t bottom_colour, double height,
                        double text_margin, double caption_offset) {
  // the caption, centred on x = 0
  auto qb = std::make_unique<gpu::QuadBatch>();
  qb->name = b.name.empty() ? "text_qb" : b.name + "_text";
  auto ext =
      font.drawText(caption, qb.get(), 0, 0, {.size = text_size, .colour = text_colour, .align = TextAlign::centre});
  // the bar is drawn at double resolution
  const double tw = std::ceil(ext.w + text_margin);
  const int cbw = int(2 * tw), cbh = int(std::round(2 * height));
  // rounded bar with a vertical gradient over the whole bitmap, then its shadow
  host::Bitmap bm(cbw + 40, cbh + 40);
  if (!bm.empty()) {
    const double r = std::max(0, cbh / 2 - 2);
    host::Fill grad = host::Fill::vertical(0, cbh + 40, {{0, top_colour, 1}, {255, bottom_colour, 1}});
    bm.fillPath(roundedRect(cbw, cbh, r), grad, host::Affine::translation(20, 20));
    host::ShadowFilter shadow;
    shadow.distance = 4;
    shadow.angleDeg = 90;
    shadow.rgb = 0x000000;
    shadow.alpha = 0.5;
    shadow.blurX = shadow.blurY = 16;
    shadow.strength = 1;
    shadow.quality = 3;
    host::applyShadow(bm, shadow);
  }
  // a texture of its own, shown at half size: the bar is tw × height units
  if (!bm.empty()) b.txr = std::make_shared<gpu::Texture>(bm.width(), bm.height(), bm.premultipliedPixels(), false);
  auto up1 = std::make_unique<gpu::Image>(b.txr ? gpu::SubTexture(b.txr) : gpu::SubTexture());
  up1->name = "up1";
  if (!b.txr) {
    // no bitmap could be made: an invisible bar still gives the button its touch area
    up1->texture.w = float(cbw + 40);
    up1->texture.h = float(cbh + 40);
  }
  up1->alignPivotCenter();
  up1->setScale(0.5f);
  // the bar in a sprite of its own, tinted as a whole
  auto ii = newSprite();
  ii->name = "ii";
  b.up1 = ii->addChild(std::move(up1));
  b.colorable = {b.up1};
  // holder: the bar, then the caption centred on it
  auto holder = newSprite();
  holder->name = b.name.empty() ? "text_btn" : b.name;
  b.ii = holder->addChild(std::move(ii));
  b.text_qb = holder->addChild(std::move(qb));
  b.text_qb->y = float(-ext.h / 2 + caption_offset);
  // into its layer, and known as a button
  b.layer = layer;
  b.holder = layer->addChild(std::move(holder));
  makeBtn(b);
}

std::unique_ptr<gpu::Container> Menus::newSprite() {
  auto c = std::make_unique<gpu::Container>();
  c->touchable = false;
  return c;
}

void Menus::enableBtn(Button& b) { b.disabled = false; }

void Menus::disableBtn(Button& b) {
  if (b.disabled) return;
  b.disabled = true;
  input_.clearTouchRegion(&b);
  // With its region gone the held touch can never release it; let go now, without a click, or the
  // button would stay dark and refuse every later touch.
  if (b.down) {
    b.down = false;
    b.wuv = 1;
  }
}

void Menus::killBtn(Button& b) {
  input_.clearTouchRegion(&b);
  std::erase(input_.buttons, &b);
  std::erase(down_btns, &b);
  b.down = false;
  if (b.killed) b.killed();
}

gpu::DisplayObject* Menus::btnView(Button& b) { return b.holder ? static_cast<gpu::DisplayObject*>(b.holder) : b.ii; }

void Menus::setBtnVisible(Button& b, bool v) {
  if (gpu::DisplayObject* o = btnView(b)) o->visible = v;
}

void Menus::setBtnAlpha(Button& b, double a) {
  if (gpu::DisplayObject* o = btnView(b)) o->alpha = float(a);
}

void Menus::stepPressedButtons(const Frame& f) {
  for (size_t i = down_btns.size(); i-- > 0;) {
    Button* b = down_btns[i];
    double step = f.units / 40;
    if (b->uv < b->wuv) b->uv = std::min(b->wuv, b->uv + step);
    else if (b->uv > b->wuv) b->uv = std::max(b->wuv, b->uv - step);
    int g = std::clamp(int(std::lround(b->uv * 256)), 0, 255);
    uint32_t tint = 0x010101u * uint32_t(g);
    if (!b->colorable.empty()) {
      for (gpu::Image* img : b->colorable) img->color = tint;
    } else if (b->ii && b->ii->kind == gpu::DisplayObject::Kind::Image) {
      static_cast<gpu::Image*>(b->ii)->color = tint;
    }
    if (!b->down && b->uv >= 1) down_btns.erase(down_btns.begin() + long(i));
  }
}

void Menus::dumpButtons(const Stage& stage, std::vector<ButtonInfo>& out) {
  const double toStage = 1 / (stage.force_game_scale > 0 ? stage.force_game_scale : 1) / (stage.is_mac ? 2 : 1);
  for (Button* b : input_.buttons) {
    ButtonInfo info;
    info.name = b->name;
    info.enabled = !b->disabled;
    info.visible = shownOnScreen(btnView(*b));
    if (b->ii) {
      TouchRect r = Input::touchAreaOf(*b);
      info.x = r.x * toStage;
      info.y = r.y * toStage;
      info.w = r.w * toStage;
      info.h = r.h * toStage;
    }
    out.push_back(info);
  }
}

}  // namespace wrendal

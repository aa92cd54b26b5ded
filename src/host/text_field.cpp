/*
 * Keeps one line of text with its caret and shows them as three pictures: capsule, text and caret.
 * Edits and focus changes only alter the state and set text_dirty_; the next update then rebuilds
 * the text picture, while attach and setPixelScale redraw at once. Bitmaps are drawn at
 * pixel_scale_ and shown at its inverse, so layout, scrolling and hit testing all stay in holder
 * units. Until attach has set the image pointers the drawing methods draw nothing, so text, focus
 * and scale may be set earlier.
 */
#include "host/text_field.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "host/bitmap.h"
#include "host/filters.h"
#include "host/fonts.h"

namespace host {

namespace {

constexpr double kFontSize = 16;
constexpr double kGutter = 2;         // the host's text fields keep 2 units free around the text
constexpr double kBlinkMs = 530;      // caret on, then off, this long each
// Mixes tall signs with letters that reach below the line. The constructor measures it once, so
// the box height does not change with the text typed.
const char* const kSample = "Ayj@|/\"_";

TextFormat fieldFormat(double scale) {
  TextFormat f;
  f.font = Font::Arial;
  // Scale 1 gives metrics in holder units; pixel_scale_ gives glyphs in bitmap pixels.
  f.size = kFontSize * scale;
  f.rgb = 0xFFFFFF;
  return f;
}

std::string systemClipboard() {
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return {};
  char* t = SDL_GetClipboardText();
  if (!t) return {};
  // SDL hands over ownership of this buffer, so it is copied and then released with SDL_free.
  std::string s(t);
  SDL_free(t);
  return s;
}

bool systemPasteModifier() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return (SDL_GetModState() & (KMOD_CTRL | KMOD_GUI)) != 0;
}

// Replaces or creates a texture for `bm` and points `img` at it.
void show(const Bitmap& bm, std::shared_ptr<gpu::Texture>& tex, gpu::Image* img) {
  if (!img) return;
  if (bm.empty()) {
    img->setTexture({});
    tex.reset();
    return;
  }
  // The text picture's size depends on the box and the scale, not on the text, so typing refills
  // the same texture instead of making a new one.
  if (tex && tex->width() == bm.width() && tex->height() == bm.height()) {
    tex->setPixels(bm.premultipliedPixels());
  } else {
    tex = std::make_shared<gpu::Texture>(bm.width(), bm.height(), bm.premultipliedPixels(), false);
  }
  img->setTexture(gpu::SubTexture(tex));
}

}  // namespace

TextField::TextField(const TextFieldLook& look) : look_(look) {
  text_height_ = measureText(fieldFormat(1), kSample).height;
  clipboard = systemClipboard;
  pasteModifier = systemPasteModifier;
}

TextField::~TextField() = default;

void TextField::attach(gpu::Container& holder) {
  auto bg = std::make_unique<gpu::Image>();
  bg->name = "text_field_bg";
  bg_ii_ = holder.addChild(std::move(bg));
  auto tx = std::make_unique<gpu::Image>();
  tx->name = "text_field_text";
  text_ii_ = holder.addChild(std::move(tx));
  auto ca = std::make_unique<gpu::Image>();
  ca->name = "text_field_caret";
  caret_ii_ = holder.addChild(std::move(ca));

  // One white pixel is enough: drawText stretches it to a line's height, leaving it one holder
  // unit wide.
  caret_tex_ = std::make_shared<gpu::Texture>(1, 1, std::vector<uint32_t>{0xFFFFFFFFu}, false);
  caret_ii_->setTexture(gpu::SubTexture(caret_tex_));
  caret_ii_->visible = false;

  drawBackground();
  text_dirty_ = true;
  drawText();
}

void TextField::setText(const std::string& s) {
  std::string t;
  for (char c : s)
    if (allowed(c)) t += c;
  text_ = std::move(t);
  caret_ = text_.size();
  text_dirty_ = true;
}

void TextField::setAlpha(double a) {
  alpha_ = std::clamp(a, 0.0, 1.0);
  if (text_ii_) text_ii_->alpha = float(alpha_);
  if (caret_ii_) caret_ii_->alpha = float(alpha_);
}

void TextField::focus() {
  if (focused_) return;
  focused_ = true;
  // A negative start makes the next update begin a new blink at its own time, so the caret shows
  // at once for a full half period.
  blink_start_ = -1;
  text_dirty_ = true;
  if (onFocusIn) onFocusIn();
}

void TextField::blur() {
  if (!focused_) return;
  focused_ = false;
  text_dirty_ = true;
  if (caret_ii_) caret_ii_->visible = false;
  // Called last, with the state already changed, so a handler that calls blur again returns at
  // once.
  if (onFocusOut) onFocusOut();
}

void TextField::typeText(const std::string& utf8) {
  if (!focused_) return;
  // Shortcuts come as keys; a letter typed with Ctrl held is not text.
  if (pasteModifier && pasteModifier()) return;
  insert(utf8);
}

void TextField::paste(const std::string& utf8) {
  if (!focused_) return;
  insert(utf8);
}

void TextField::insert(const std::string& utf8) {
  std::string add;
  // Bytes of multi-byte characters are all above '~', so a character outside the range drops whole.
  for (char c : utf8)
    if (allowed(c)) add += c;
  // setText may have left more than max_chars, and the unsigned subtraction would then wrap to a
  // huge room. With 30 characters and a limit of 24 the room is 0.
  size_t room = look_.max_chars > text_.size() ? look_.max_chars - text_.size() : 0;
  // What does not fit is cut from the end: pasting 10 characters into 20 of 24 inserts the first
  // 4.
  if (add.size() > room) add.resize(room);
  if (add.empty()) return;
  caret_ = std::min(caret_, text_.size());
  text_.insert(caret_, add);
  caret_ += add.size();
  text_dirty_ = true;
  blink_start_ = -1;
}

bool TextField::key(const std::string& name) {
  if (!focused_) return false;
  caret_ = std::min(caret_, text_.size());
  if (name == "Backspace") {
    if (caret_ > 0) {
      text_.erase(caret_ - 1, 1);
      --caret_;
    }
  } else if (name == "Delete") {
    if (caret_ < text_.size()) text_.erase(caret_, 1);
  } else if (name == "Left") {
    if (caret_ > 0) --caret_;
  } else if (name == "Right") {
    if (caret_ < text_.size()) ++caret_;
  } else if (name == "Home") {
    caret_ = 0;
  } else if (name == "End") {
    caret_ = text_.size();
  } else if (name == "Return" || name == "Keypad Enter") {
    blur();
    return true;
  } else if ((name == "V" && pasteModifier && pasteModifier()) || name == "Paste") {
    paste(clipboard ? clipboard() : std::string());
    return true;
  } else {
    return false;
  }
  // Reached even when the caret could not move, such as Backspace at the start: the key still
  // counts as used and the blink restarts.
  text_dirty_ = true;
  blink_start_ = -1;
  return true;
}

bool TextField::hitTest(double x, double y) const {
  double r = look_.capsule_height / 2, half = look_.straight / 2;
  if (std::abs(y) > r) return false;
  if (std::abs(x) <= half) return true;
  // Past the straight part, measure from the centre of the nearer end circle. With the default
  // look (r 25, half 90), (100, 20) gives 100 + 400 = 500, within 625, a hit; (110, 20) gives 800,
  // a miss.
  double dx = std::abs(x) - half;
  return dx * dx + y * y <= r * r;
}

void TextField::setPixelScale(double s) {
  // Written as a negation so that NaN is refused too.
  if (!(s > 0) || !std::isfinite(s)) return;
  s = std::clamp(s, 0.05, 20.0);
  if (std::abs(s - pixel_scale_) < 1e-9) return;
  pixel_scale_ = s;
  drawBackground();
  text_dirty_ = true;
  drawText();
}

void TextField::update(double nowMs) {
  if (text_dirty_) drawText();
  if (!caret_ii_) return;
  if (!focused_) {
    caret_ii_->visible = false;
    return;
  }
  if (blink_start_ < 0 || nowMs < blink_start_) blink_start_ = nowMs;
  // With 530 ms phases, 600 ms after the start is off, and 1100 ms wraps to 40, on again.
  caret_ii_->visible = std::fmod(nowMs - blink_start_, 2 * kBlinkMs) < kBlinkMs;
}

void TextField::drawBackground() {
  if (!bg_ii_) return;
  const double s = pixel_scale_;
  const double r = look_.capsule_height / 2, half = look_.straight / 2;
  // room for the shadow's blur or half the outline
  const double pad = look_.drop_shadow ? 28 : look_.outline / 2 + 2;
  // The capsule's centre within the bitmap, in holder units. The default look gives 143 by 53, so
  // a bitmap of 286 by 106 at scale 1.
  const double ox = half + r + pad, oy = r + pad;
  Bitmap bm(int(std::ceil((2 * ox) * s)), int(std::ceil((2 * oy) * s)));
  if (bm.empty()) return;

  // two half circles of 101 points each, joined by the straight edges
  std::vector<Point> pts;
  for (int i = 0; i <= 100; ++i) {
    double a = -M_PI / 2 + M_PI * i / 100;
    pts.push_back({half + r * std::cos(a), r * std::sin(a)});
  }
  for (int i = 0; i <= 100; ++i) {
    double a = M_PI / 2 + M_PI * i / 100;
    pts.push_back({-half + r * std::cos(a), r * std::sin(a)});
  }
  Path capsule;
  capsule.polygon(pts);
  // Shifts in holder units first and scales after, so the centre lands at (ox, oy) times s.
  Affine m = Affine::translation(ox, oy).then(Affine::scaling(s));
  bm.fillPath(capsule, Fill::solid(look_.fill), m);
  if (look_.outline > 0) {
    Stroke st;
    st.width = look_.outline * s;
    st.rgb = look_.outline_rgb;
    bm.strokePath(capsule, st, m);
  }
  if (look_.drop_shadow) {
    ShadowFilter f;
    f.distance = 4 * s;
    f.angleDeg = 90;
    f.rgb = 0x000000;
    f.alpha = 0.5;
    f.blurX = f.blurY = 12 * s;
    f.strength = 1;
    f.quality = 3;
    applyShadow(bm, f);
  }
  show(bm, bg_tex_, bg_ii_);
  bg_ii_->setScale(float(1 / s));
  bg_ii_->setPosition(float(-ox), float(-oy));
}

void TextField::drawText() {
  // Cleared even when there is no image yet; attach sets it again before its own draw.
  text_dirty_ = false;
  if (!text_ii_) return;
  const double s = pixel_scale_;
  const double w = width(), h = height();
  // The box is 10 taller than the text, but its top sits only 2 above it, which the gutter fills:
  // a text height of 18 puts the box top at -11 and the text top at -9.
  const double bx = -w / 2, by = -text_height_ / 2 - 2;
  const TextFormat unit = fieldFormat(1);

  // keep the caret inside the box, and no empty room on the right while the text is scrolled
  const double visible = w - 2 * kGutter;
  const double caretX = textAdvance(unit, text_.substr(0, std::min(caret_, text_.size())));
  const double total = textAdvance(unit, text_);
  // With the default 188 visible units, a caret at 200 scrolls by 12. If deleting then leaves 190
  // in total, the last of these steps pulls the scroll back to 2.
  if (caretX - scroll_ > visible) scroll_ = caretX - visible;
  if (caretX - scroll_ < 0) scroll_ = caretX;
  if (total - scroll_ < visible) scroll_ = std::max(0.0, total - visible);

  Bitmap bm(int(std::ceil(w * s)), int(std::ceil(h * s)));
  // The host:: prefix is needed because the member drawText hides the free function. Scrolled text
  // starts at a negative x, so its beginning falls outside the bitmap.
  if (!bm.empty() && !text_.empty()) host::drawText(bm, fieldFormat(s), text_, (kGutter - scroll_) * s, kGutter * s);
  show(bm, text_tex_, text_ii_);
  text_ii_->setScale(float(1 / s));
  text_ii_->setPosition(float(bx), float(by));
  text_ii_->alpha = float(alpha_);

  if (caret_ii_) {
    caret_ii_->scaleX = 1;
    caret_ii_->scaleY = float(lineHeight(unit));
    caret_ii_->setPosition(float(bx + kGutter + caretX - scroll_), float(by + kGutter));
    caret_ii_->alpha = float(alpha_);
  }
}

}  // namespace host

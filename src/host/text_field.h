#pragma once
// A single-line text-entry field of the host, drawn by us above the GPU scene: a capsule
// background, the text in "Arial" 16 white and a blinking caret. It takes printable ASCII only
// (space to tilde), up to a longest text, through typed text, Backspace/Delete, the arrow keys,
// Home/End and a paste from the clipboard; Enter gives the focus up.
//
// The field lives in a holder container (placed and scaled by the game) and is centred on the
// holder's origin. Its pictures are rasterised at the holder's scale on screen (setPixelScale), so
// the text stays crisp whatever the layout scale.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gpu/display.h"

namespace host {

struct TextFieldLook {
  double straight = 180;      // width of the capsule's straight part; the field is 12 wider
  double capsule_height = 50;  // the ends are half circles of half this
  uint32_t fill = 0x0A5232;
  bool drop_shadow = true;     // distance 4 straight down, black at 0.5, blur 12
  double outline = 0;          // outline width, 0 for none
  uint32_t outline_rgb = 0xFFFFFF;
  size_t max_chars = 24;       // longest text typing or pasting can make
};

class TextField {
 public:
  explicit TextField(const TextFieldLook& look);
  ~TextField();
  TextField(const TextField&) = delete;
  TextField& operator=(const TextField&) = delete;

  // Puts the field's pictures into `holder`: the capsule first, then the text and the caret.
  void attach(gpu::Container& holder);

  // The text; setText keeps only the allowed characters (it is not held to max_chars, so a
  // caller that cuts the text does it on purpose).
  const std::string& text() const { return text_; }
  void setText(const std::string& s);
  // Opacity of the text (a placeholder shows at less than 1).
  double alpha() const { return alpha_; }
  void setAlpha(double a);

  bool focused() const { return focused_; }
  void focus();  // onFocusIn fires when the focus was elsewhere
  void blur();   // onFocusOut fires when it had the focus

  // Input; ignored unless focused.
  void typeText(const std::string& utf8);
  // SDL key names: "Backspace", "Delete", "Return"/"Keypad Enter", "Left", "Right", "Home",
  // "End", "V" with the paste modifier, "Paste". True when the field used the key.
  bool key(const std::string& name);
  void paste(const std::string& utf8);

  // Is (x, y), in holder units, on the capsule?
  bool hitTest(double x, double y) const;

  // Device pixels per holder unit; the pictures are redrawn at the new resolution.
  void setPixelScale(double s);
  // Once per frame: redraws the text picture when it changed and blinks the caret.
  void update(double nowMs);

  // The field's box in holder units (the capsule is wider: its ends stick out 19 on each side).
  double width() const { return look_.straight + 12; }
  double height() const { return text_height_ + 10; }
  double textHeight() const { return text_height_; }
  size_t caret() const { return caret_; }

  static bool allowed(char c) { return c >= ' ' && c <= '~'; }

  std::function<void()> onFocusIn, onFocusOut;
  // The clipboard and whether the paste modifier (Ctrl, or Cmd on a Mac) is held. Default to the
  // system's (nothing, without a window); tests put their own in.
  std::function<std::string()> clipboard;
  std::function<bool()> pasteModifier;

 private:
  void insert(const std::string& utf8);
  void drawBackground();
  void drawText();
  void placeCaret();

  TextFieldLook look_;
  std::string text_;
  size_t caret_ = 0;
  double alpha_ = 1;
  bool focused_ = false;
  double text_height_ = 0;
  double pixel_scale_ = 1;
  double scroll_ = 0;        // how far the text is moved left to keep the caret in the box
  bool text_dirty_ = true;
  double blink_start_ = -1;  // time the caret last (re)appeared

  gpu::Image* bg_ii_ = nullptr;
  gpu::Image* text_ii_ = nullptr;
  gpu::Image* caret_ii_ = nullptr;
  std::shared_ptr<gpu::Texture> bg_tex_, text_tex_, caret_tex_;
};

}  // namespace host

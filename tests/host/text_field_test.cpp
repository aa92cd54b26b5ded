/*
 * Drives a text field through typing, named keys, pasting, focus and hit tests, then checks its
 * text, caret and pictures. Field supplies the holder the pictures hang in, plus a clipboard
 * string and a modifier flag that the text field reads through callbacks. Typing and editing keys
 * take effect only after focus(). Time is passed to update() in milliseconds, so the caret's
 * blinking can be tested without waiting.
 */
#include "host/text_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Field {
  // The callbacks capture this, so a test can change clip or ctrl at any moment, and a Field must
  // stay where it was built.
  explicit Field(size_t max = 24) : tf(look(max)) {
    tf.attach(holder);
    tf.clipboard = [this] { return clip; };
    tf.pasteModifier = [this] { return ctrl; };
  }
  static host::TextFieldLook look(size_t max) {
    host::TextFieldLook l;
    l.max_chars = max;
    return l;
  }
  // Declared before tf, so it is built first and destroyed after it.
  gpu::Container holder;
  host::TextField tf;
  std::string clip;
  bool ctrl = false;
};

TEST(TextField, TakesOnlyPrintableAsciiWhileFocused) {
  Field f;
  f.tf.typeText("ab");
  EXPECT_EQ(f.tf.text(), "") << "no focus, no typing";
  f.tf.focus();
  f.tf.typeText("a\tb\n~ \x7f" "\xc3\xa9" "z");  // tab, newline, DEL and an e-acute drop out
  EXPECT_EQ(f.tf.text(), "ab~ z");
  // setText drops the control byte and the three-byte euro sign just as typing does.
  f.tf.setText("x\x01y\xe2\x82\xac");
  EXPECT_EQ(f.tf.text(), "xy");
}

TEST(TextField, LongestTextHoldsForTypingAndPaste) {
  Field f;
  f.tf.focus();
  // Thirty letters are sent one by one; the first 24, a to x, fit and the rest are dropped.
  for (int i = 0; i < 30; ++i) f.tf.typeText(std::string(1, char('a' + i % 26)));
  EXPECT_EQ(f.tf.text(), "abcdefghijklmnopqrstuvwx");
  f.tf.key("Backspace");
  f.clip = "123456";
  f.ctrl = true;
  // Backspace left 23 characters, so the paste is cut to the single character that still fits.
  EXPECT_TRUE(f.tf.key("V"));
  EXPECT_EQ(f.tf.text(), "abcdefghijklmnopqrstuvw1");

  Field v(140);
  v.tf.focus();
  v.tf.paste(std::string(150, 'm'));
  EXPECT_EQ(v.tf.text().size(), 140u);
}

TEST(TextField, EditingKeysWorkAtTheCaret) {
  Field f;
  f.tf.focus();
  f.tf.typeText("helo");
  // The caret goes from 4 to 3, the new l is inserted there, and the caret ends up after it at 4.
  f.tf.key("Left");
  f.tf.typeText("l");
  EXPECT_EQ(f.tf.text(), "hello");
  EXPECT_EQ(f.tf.caret(), 4u);
  f.tf.key("Home");
  f.tf.key("Delete");
  f.tf.key("End");
  f.tf.key("Backspace");
  EXPECT_EQ(f.tf.text(), "ell");
  f.tf.key("Home");
  f.tf.key("Backspace");  // nothing before the caret
  EXPECT_EQ(f.tf.text(), "ell");
  // False tells the caller that the field did not use the key.
  EXPECT_FALSE(f.tf.key("F5"));
}

TEST(TextField, CtrlLetterIsAShortcutNotText) {
  Field f;
  f.tf.focus();
  f.ctrl = true;
  f.tf.typeText("v");
  EXPECT_EQ(f.tf.text(), "");
  f.ctrl = false;
  EXPECT_FALSE(f.tf.key("V")) << "a plain V is typed as text, not a paste";
}

TEST(TextField, EnterGivesTheFocusUp) {
  Field f;
  int in = 0, out = 0;
  f.tf.onFocusIn = [&] { ++in; };
  f.tf.onFocusOut = [&] { ++out; };
  f.tf.focus();
  // A second focus() on a focused field must not fire onFocusIn again.
  f.tf.focus();
  EXPECT_EQ(in, 1);
  EXPECT_TRUE(f.tf.key("Return"));
  EXPECT_FALSE(f.tf.focused());
  EXPECT_EQ(out, 1);
  f.tf.blur();
  EXPECT_EQ(out, 1);
  EXPECT_FALSE(f.tf.key("Backspace")) << "keys go nowhere without the focus";
}

TEST(TextField, HitTestFollowsTheCapsule) {
  Field f;  // straight part 180, ends of radius 25
  EXPECT_TRUE(f.tf.hitTest(0, 0));
  EXPECT_TRUE(f.tf.hitTest(-90, 24));
  // Each round end reaches 90 + 25 = 115, so 114 is inside and 116 outside. At (113, 20) the
  // distance from the end's centre is √(23² + 20²), about 30, more than 25.
  EXPECT_TRUE(f.tf.hitTest(114, 0));
  EXPECT_FALSE(f.tf.hitTest(116, 0));
  EXPECT_FALSE(f.tf.hitTest(113, 20)) << "the round end leaves the corner out";
  EXPECT_FALSE(f.tf.hitTest(0, 26));
}

TEST(TextField, PicturesFollowThePixelScaleAndTheCaretBlinks) {
  Field f;
  EXPECT_DOUBLE_EQ(f.tf.width(), 192);
  EXPECT_GT(f.tf.textHeight(), 12);
  ASSERT_EQ(f.holder.numChildren(), 3u);
  // The casts rely on the order of the children: index 1 is the text, index 2 the caret.
  auto* text = static_cast<gpu::Image*>(f.holder.childAt(1));
  auto* caret = static_cast<gpu::Image*>(f.holder.childAt(2));
  f.tf.setPixelScale(1.5);
  ASSERT_TRUE(text->texture.valid());
  EXPECT_EQ(text->texture.texture->width(), int(std::ceil(192 * 1.5)));
  EXPECT_NEAR(text->width(), 192, 1);  // shown at the field's size in holder units
  EXPECT_FLOAT_EQ(text->x, -96);

  f.tf.setText("Nickname");
  f.tf.setAlpha(0.5);
  f.tf.update(0);
  EXPECT_FALSE(caret->visible);
  EXPECT_FLOAT_EQ(text->alpha, 0.5f);
  f.tf.focus();
  f.tf.update(1000);
  EXPECT_TRUE(caret->visible);
  f.tf.update(1600);
  EXPECT_FALSE(caret->visible);
  f.tf.typeText("x");  // typing brings the caret back at once
  // Only 10 ms after a hidden phase the caret shows again, because typing restarts the blink.
  f.tf.update(1610);
  EXPECT_TRUE(caret->visible);
}

TEST(TextField, LongTextScrollsToKeepTheCaretInTheBox) {
  Field f(140);
  f.tf.focus();
  f.tf.typeText(std::string(60, 'W'));
  f.tf.update(0);
  auto* caret = static_cast<gpu::Image*>(f.holder.childAt(2));
  EXPECT_LE(caret->x, 96.f);
  EXPECT_GE(caret->x, -96.f);
  f.tf.key("Home");
  f.tf.update(0);
  // With the caret at the start the scroll is undone: it stands 2 units inside the left edge at
  // -96.
  EXPECT_NEAR(caret->x, -94, 0.01);
}

}  // namespace

// The pictures of the menus, dialogs and on-screen controls: some rendered from our picture assets,
// some with a caption baked in, the rest drawn by code. All go through the texture sheets.
#include <cmath>

#include "host/filters.h"
#include "host/fonts.h"
#include "base/log.h"
#include "host/svg_asset.h"
#include "shell/main.h"

namespace wrendal {

namespace {

// The match is exact, so "de" gives German while "de-AT" or an empty code falls through to
// English.
const char* pick(const std::string& lang, const char* en, const char* de, const char* es, const char* fr,
                 const char* pt) {
  if (lang == "de") return de;
  if (lang == "es") return es;
  if (lang == "fr") return fr;
  if (lang == "pt") return pt;
  return en;
}

// The disc sits in the middle of a size × size bitmap, and what r leaves free is room for a glow:
// size 168 with r = 64 keeps 84 - 64 = 20 px on each side.
host::Bitmap disc(int size, double r, uint32_t rgb) {
  host::Bitmap bm(size, size);
  bm.fillCircle(size / 2.0, size / 2.0, r, rgb);
  return bm;
}

// A caption in "Verdana Bold", centred in `width`, word-wrapping, drawn with its top at y. The
// baseline of the block sits `bottomGap` above the bitmap's bottom when y is negative.
void caption(host::Bitmap& bm, const std::string& text, double size, uint32_t rgb, double x, double width,
             double y) {
  host::TextFormat f;
  f.font = host::Font::Verdana;
  f.bold = true;
  f.size = size;
  f.rgb = rgb;
  f.align = host::TextAlign::Center;
  f.wrap = true;
  f.width = width;
  host::drawText(bm, f, text, x, y);
}

// Font, weight, size, wrapping and width must match those in caption(), or the text would break
// into other lines than the ones measured here and a caption placed by this height would sit
// wrong.
double captionHeight(const std::string& text, double size, double width) {
  host::TextFormat f;
  f.font = host::Font::Verdana;
  f.bold = true;
  f.size = size;
  f.wrap = true;
  f.width = width;
  return host::measureText(f, text).height;
}

}  // namespace

std::string moveControlsCaption(const std::string& lang) {
  // Portuguese reads "Mova os controles" (move the controls).
  return pick(lang, "Move controls", "Verschieben Kontrollen", "Mueva los controles", "Déplacer les contrôleurs",
              "Mova os controles");
}

// Mode 2 is the arrow mode, and it shares the default branch with every number other than 1 and 3.
std::string controlModeCaption(const std::string& lang, int mode) {
  switch (mode) {
    case 1: return pick(lang, "Classic mode", "alten Modus", "el modo clásico", "mode classique", "modo clássico");
    case 3: return pick(lang, "Joystick mode", "Joystick-Modus", "palanca de mando", "manche à balai", "modo joystick");
    default: return pick(lang, "Arrow mode", "Pfeil-Modus", "modo de flecha", "mode flèche", "modo de seta");
  }
}

// Builds one curved arrow as a polygon and adds a second by turning a copy half round. The widest
// radius is 67 around a centre at 85, which leaves 18 px for the glow.
host::Bitmap makeSpinnerBitmap() {
  constexpr int n = 170;
  constexpr double c = n / 2.0, pi = 3.141592653589793;
  std::vector<host::Point> outer, inner;
  for (int k = 0; k <= 200; ++k) {
    // 201 samples sweep from 0 to 0.8π, or 144 degrees, so each arrow leaves a gap of 36 degrees
    // before the other one.
    double a = 0.8 * pi * k / 200;
    double ro, ri;
    // The tail widens slowly, reaching almost 6 px either side of radius 50. At k = 150 the half
    // width jumps to 17 (radii 67 and 33) for the arrowhead, then shrinks to 0 at k = 200, where
    // both edges meet in the tip.
    if (k < 150) {
      ro = 50 + 8.0 * k / 200;
      ri = 50 - 8.0 * k / 200;
    } else {
      ro = 50 + 17.0 * (200 - k) / 50;
      ri = 50 - 17.0 * (200 - k) / 50;
    }
    outer.push_back({c + ro * std::cos(a), c + ro * std::sin(a)});
    inner.push_back({c + ri * std::cos(a), c + ri * std::sin(a)});
  }
  // out along the outer edge from radius 42 at angle 0, back along the inner edge
  std::vector<host::Point> outline;
  outline.push_back({c + 42, c});
  outline.insert(outline.end(), outer.begin(), outer.end());
  // The inner edge is appended in reverse so the outline runs round the shape instead of crossing
  // itself.
  outline.insert(outline.end(), inner.rbegin(), inner.rend());
  host::Bitmap bm(n, n);
  bm.fillPolygon(outline, 0xFFFFFF);
  // The copy is needed because bm is both the source and the target of the next draw. The
  // transform moves the centre to the origin, turns by π and moves it back.
  host::Bitmap copy = bm.clone();
  bm.draw(copy, host::Affine::translation(-c, -c).then(host::Affine::rotation(pi)).then(host::Affine::translation(c, c)));
  host::applyShadow(bm, host::glowFilter(4));
  return bm;
}

host::Bitmap makeArrowBitmap() {
  host::Bitmap bm(84, 84);
  std::vector<host::Point> pts = {{6, 21.12}, {6, 42.88}, {32, 39.68}, {32, 57.6},
                                  {58, 32},   {32, 6.4},  {32, 24.32}};
  // The shift centres the arrow: x runs from 16 to 68 on a side of 84, so 16 px stay free on the
  // left and right for outline and glow.
  for (auto& p : pts) p = {p.x + 10, p.y + 10};
  host::Path path;
  path.polygon(pts);
  host::Stroke outline;
  outline.width = 9;
  outline.rgb = 0x000000;
  outline.join = host::LineJoin::Miter;
  outline.miterLimit = 16;
  // The stroke goes first and is centred on the path, so the white fill covers its inner half and
  // 4.5 of the 9 px remain as a black rim.
  bm.strokePath(path, outline);
  bm.fillPath(path, host::Fill::solid(0xFFFFFF));
  bm.fillPath(path, host::Fill::solid(0xFFFFFF));
  host::applyShadow(bm, host::glowFilter(12));
  return bm;
}

host::Bitmap makeNextArrowBitmap() {
  host::Bitmap bm(128, 128);
  bm.fillPolygon({{6, 42.24}, {6, 85.76}, {64, 85.76}, {64, 115.2}, {122, 64}, {64, 12.8}, {64, 42.24}}, 0x40FF60);
  host::BevelFilter bevel;
  bevel.distance = 4;
  bevel.angleDeg = 90;
  bevel.highlightRgb = 0xFFFFFF;
  bevel.highlightAlpha = 1;
  bevel.shadowRgb = 0x000000;
  bevel.shadowAlpha = 0.75;
  bevel.blurX = bevel.blurY = 20;
  bevel.strength = 1;
  bevel.quality = 3;
  // The bevel comes before the glow so that it follows the arrow's own edge and not the soft edge
  // of the glow.
  host::applyBevel(bm, bevel);
  host::applyShadow(bm, host::glowFilter(12));
  return bm;
}

host::Bitmap makeMinimapBitmap() {
  host::Bitmap bm(94, 94);
  bm.fillCircle(47, 47, 37, 0x303238);
  // Keeps the disc's alpha from before the quadrants are drawn, since their corners reach past the
  // bitmap's edges and would fill area outside the disc.
  host::Bitmap plain = bm.clone();
  // With y pointing down, this is the upper right quadrant and the next one the lower left, which
  // gives the disc its chequered look.
  bm.fillPolygon({{47, 47}, {47, -10}, {104, -10}, {104, 47}}, 0x50535B);
  bm.fillPolygon({{47, 47}, {47, 104}, {-10, 104}, {-10, 47}}, 0x50535B);
  bm.copyAlphaFrom(plain);  // the quadrants stay inside the disc
  host::ShadowFilter drop;
  drop.distance = 4;
  drop.angleDeg = 90;
  drop.blurX = drop.blurY = 4;
  drop.quality = 3;
  // The shadow must follow the alpha copy, which would otherwise wipe it out. The disc's radius of
  // 37 leaves 10 px around it for this.
  host::applyShadow(bm, drop);
  return bm;
}

// Fills the texture records that makeInterfaceImages() hands to the images, so it has to run
// first. Captions are baked in the language held in lang at this call, and sizes follow
// squarish_screen, so a change of either shows only after the records are made again.
void Main::makeInterfaceTextures() {
  // 4:3-ish screens get smaller menu pictures
  tempScale = squarish_screen ? 0.7 : 1;
  tempScale2 = squarish_screen ? 0.8 : 1;

  auto clip = [&](const char* asset, double scale, int sheet, const char* name) {
    return prepareClipPainted(asset, scale, sheet, name);
  };
  logo_t = clip("logo", 0.5, 1, "logo");
  changeskin_t = clip("menu_changeskin", 0.7 * tempScale, 0, "changeskin");
  selectserver_t = clip("menu_selectserver", 0.7 * tempScale, 0, "selectserver");
  gamecenter_t = clip("menu_rate", 0.7 * tempScale, 0, "gamecenter");
  playonline_t = clip("menu_playonline", 0.7 * tempScale2, 0, "playonline");
  playoffline_t = clip("menu_playoffline", 0.7 * tempScale2, 0, "playoffline");
  settings_t = clip("menu_settings", 0.7 * tempScale, 0, "settings");
  smallSnake_t = clip("po_smallsnake", 0.7 * tempScale2, 1, "smallSnake");
  bigSnake_t = clip("po_bigsnake", 0.7 * tempScale2, 1, "bigSnake");
  startWith_t = clip("po_startwith", 0.7 * tempScale2, 1, "startWith");
  dontAskAgain_t = clip("po_dontaskagain", 0.7 * tempScale2, 1, "dontAskAgain");

  // flat panels: the inset leaves a uniform 24 x 24 region to stretch
  auto panel = [&](const char* name) {
    TextureRecord* t = prepareTexture(host::Bitmap(32, 32, 0xFF201838), 0, name);
    t->inset = 4;
    return t;
  };
  sbg_t = panel("sbg");
  ssbg_t = panel("ssbg");
  pobg_t = panel("pobg");

  // control-mode pictures with their captions (text: drawn on the main thread)
  struct Mode {
    // Points at the member to fill, so one loop can set sfa_t, sff_t and sfj_t.
    TextureRecord** rec;
    const char* asset;
    int extra;
    double captionSize;
    int mode;
    const char* name;
  } modes[] = {{&sfa_t, "ctl_arrow", 56, 35, 2, "sfa"},
               {&sff_t, "ctl_finger", 30, 35, 1, "sff"},
               {&sfj_t, "ctl_joystick", 50, 45, 3, "sfj"}};
  for (const Mode& m : modes) {
    // These are copied out of m because the painter captures them by value: it then depends on
    // neither the local modes array nor this object, however late it runs.
    const std::string asset = m.asset, text = controlModeCaption(lang, m.mode);
    const int extra = m.extra;
    const double captionSize = m.captionSize;
    *m.rec = prepareTexturePainted(
        [asset, text, extra, captionSize] {
          host::Picture pic = host::Picture::load(asset, 300, 200);
          int w = int(std::ceil(pic.width() * 0.75));
          // The extra rows below the picture hold the caption. A 300 × 200 picture in arrow mode
          // gives 225 × (150 + 56) = 225 × 206.
          int h = int(std::ceil(pic.height() * 0.75)) + extra;
          host::Bitmap bm(w, h);
          pic.draw(bm, host::Affine::scaling(0.75));
          // The caption is placed from the bottom up, so a longer translation that wraps grows
          // toward the picture and keeps its 10 px bottom margin. The width w - 24 leaves 12 px at
          // each side and must be the same in both calls.
          double th = captionHeight(text, captionSize, w - 24);
          caption(bm, text, captionSize, 0xCCFFCC, 12, w - 24, h - (th + 10));
          return bm;
        },
        1, m.name, true);
  }

  arrow_t = prepareTexturePainted(makeArrowBitmap, 0, "arrow");
  next_t = prepareTexturePainted(makeNextArrowBitmap, 0, "next");

  lbg2_t = prepareTexturePainted(
      [] {
        host::Picture bg = host::Picture::load("login_bg", 1136, 640);
        // The 20 px added on each side hold the glow; giveMenuPicture() relies on this same margin
        // when it cuts the glow off again.
        host::Bitmap bm(1136 + 40, 640 + 40);
        bg.draw(bm, host::Affine::translation(20, 20));
        host::applyShadow(bm, host::glowFilter(16));
        return bm;
      },
      5, "lbg2");
  lbg2_t->inset = 6;

  minimap_t = prepareTexturePainted(makeMinimapBitmap, 0, "minimap");
  boost_t = prepareTexturePainted(
      [] {
        host::Picture pic = host::Picture::load("boost", 200, 200);
        host::Bitmap bm(int(std::ceil(pic.width())), int(std::ceil(pic.height())));
        pic.draw(bm);
        return bm;
      },
      0, "boost");
  joystick_bg_t = prepareTexturePainted(
      [] {
        host::Bitmap base = disc(168, 64, 0x808080);
        host::applyShadow(base, host::glowFilter(14));
        return base;
      },
      0, "joystick_bg");
  joystick_t = prepareTexturePainted(
      [] {
        host::Bitmap knob = disc(128, 48, 0xFFFFFF);
        host::applyShadow(knob, host::glowFilter(14));
        return knob;
      },
      0, "joystick");
  {
    const std::string text = moveControlsCaption(lang);
    flippa_t = prepareTexturePainted(
        [text] {
          host::Picture pic = host::Picture::load("move_controls", 120, 80);
          // The extra width is twice the 83 px offset, which centres the picture and gives the
          // caption more room than the picture's own width. The 41 extra rows are above it, where
          // the caption starts at y = 0.
          int w = int(std::ceil(pic.width())) + 166, h = int(std::ceil(pic.height())) + 41;
          host::Bitmap bm(w, h);
          pic.draw(bm, host::Affine::translation(83, 41));
          caption(bm, text, 20, 0xFFFFFF, 0, w, 0);
          return bm;
        },
        0, "flippa", true);
  }
  myloc_t = prepareTexturePainted([] { return disc(10, 3, 0xFFFFFF); }, 0, "myloc");
  connect_spinner_t = prepareTexturePainted(makeSpinnerBitmap, 0, "connect_spinner");
}

void Main::giveMenuPicture() {
  if (!lbg2_ii) return;
  lbg2_ii->setTexture(artOf(lbg2_t, 1136 + 40, 640 + 40));
  // Cleared before the early return below, so a picture that could not be cropped is not treated
  // as opaque while its edges may still be translucent.
  lbg2_ii->opaque = false;
  gpu::SubTexture& r = lbg2_ii->texture;
  // The inset of 6 has already taken part of the 20 px margin, so 14 px are left to cut: 1176 - 2
  // * 6 - 2 * 14 = 1136, the picture's own width. Without a record nothing is cut.
  const float glow = lbg2_t ? 20 - float(lbg2_t->inset) : 0;
  // A region no larger than both margins together, 28 px here, would end up with a zero or
  // negative size.
  if (!r.valid() || !(r.w > 2 * glow && r.h > 2 * glow)) return;
  // Only the picture itself, without the glow round it: the glow was only ever drawn off screen,
  // and what is left is opaque, so the menu's picture hides the world under it at no cost.
  r = gpu::SubTexture(r.texture, r.x + glow, r.y + glow, r.w - 2 * glow, r.h - 2 * glow);
  lbg2_ii->opaque = true;
}

void Main::makeInterfaceImages() {
  // the images the layer tree already holds take their pictures now
  auto give = [](gpu::Image* ii, TextureRecord* t) {
    // Either side may be missing: the image then keeps the picture it has.
    if (!ii || !t) return;
    ii->setTexture(t->texture);
  };
  if (arrow_t) input.arrow_stamp.setTexture(arrow_t->texture);  // the controls set its pivot
  give(minimap_ii, minimap_t);
  give(myloc_ii, myloc_t);
  give(boost_ii, boost_t);
  if (boost_ii) boost_ii->alignPivotCenter();
  give(joystick_bg_ii, joystick_bg_t);
  if (joystick_bg_ii) joystick_bg_ii->alignPivotCenter();
  give(joystick_ii, joystick_t);
  if (joystick_ii) joystick_ii->alignPivotCenter();
  give(flippa_ii, flippa_t);
  // The pivot is worked out from the region's width, so it has to follow give(); set earlier, it
  // would belong to the previous picture.
  if (flippa_ii) {
    flippa_ii->pivotX = flippa_ii->texture.w / 2;  // top centre
    flippa_ii->pivotY = 0;
  }
  giveMenuPicture();
  give(logo_ii, logo_t);
  if (logo_ii) {
    logo_ii->pivotX = logo_ii->texture.w / 2;  // bottom centre
    logo_ii->pivotY = logo_ii->texture.h;
  }
}

}  // namespace wrendal

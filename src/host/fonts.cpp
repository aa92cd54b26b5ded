/*
 * Measures, wraps and draws UTF-8 text on bitmaps through cairo, with faces that FreeType loads
 * from font files. Measuring and drawing share one path: layoutLines breaks the text using
 * textAdvance, and drawText places the lines that measureText hands back, so a measured size
 * matches what is drawn. Font lookups go through two caches, faces by font and weight and scaled
 * fonts by size as well, filled on first use. Calling registerFonts first is therefore optional;
 * it loads three faces early and reports whether loading has failed so far.
 */
#include "host/fonts.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "base/log.h"

namespace host {
namespace {

struct Face {
  cairo_font_face_t* cairo = nullptr;
  bool fallback = false;
};

// This state has no lock, so text calls must come from one thread at a time.
FT_Library g_ft = nullptr;
bool g_registered = false;
bool g_allLoaded = true;
std::map<std::pair<int, bool>, Face> g_faces;  // (font, bold) → face, for the program's life
// Owns its scaled fonts: callers borrow the pointer and must not destroy it. Colour, alignment and
// width are left out of the key because they do not change the glyphs.
std::map<std::tuple<int, bool, double>, cairo_scaled_font_t*> g_scaled;

Face loadFace(Font f, bool bold) {
  Face out;
  std::string path = fontPath(f, bold);
  // A failed init leaves the handle null, so the next face load tries again.
  if (!g_ft && FT_Init_FreeType(&g_ft) != 0) g_ft = nullptr;
  FT_Face ft = nullptr;
  if (g_ft && FT_New_Face(g_ft, path.c_str(), 0, &ft) == 0) {
    out.cairo = cairo_ft_font_face_create_for_ft_face(ft, 0);
    // the FT_Face lives as long as the cairo face: both are kept for the program's life
  } else {
    base::logf("fonts: cannot load %s; using the system sans instead", path.c_str());
    out.cairo = cairo_toy_font_face_create("sans", CAIRO_FONT_SLANT_NORMAL,
                                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    out.fallback = true;
    // Stays false from here on, even if later faces load.
    g_allLoaded = false;
  }
  return out;
}

// The returned reference stays valid as the cache grows, since inserting into a std::map does not
// move its elements.
const Face& face(Font f, bool bold) {
  if (f == Font::Verdana) bold = true;  // the game only has Verdana's bold face
  auto key = std::make_pair(int(f), bold);
  auto it = g_faces.find(key);
  if (it == g_faces.end()) it = g_faces.emplace(key, loadFace(f, bold)).first;
  return it->second;
}

cairo_scaled_font_t* scaledFont(const TextFormat& fmt) {
  bool bold = fmt.bold || fmt.font == Font::Verdana;
  // Zero, negative, NaN and infinite sizes become 12. NaN in particular must not reach the map
  // key, where it would break the ordering.
  double size = fmt.size > 0 && std::isfinite(fmt.size) ? std::min(fmt.size, 2000.0) : 12;
  auto key = std::make_tuple(int(fmt.font), bold, size);
  auto it = g_scaled.find(key);
  if (it != g_scaled.end()) return it->second;
  cairo_matrix_t fm, ctm;
  cairo_matrix_init_scale(&fm, size, size);
  // With an identity matrix advances come out in bitmap pixels, matching the untransformed context
  // drawText creates.
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* opt = cairo_font_options_create();
  // Unhinted outlines and metrics: advances scale linearly with the size, as the layouts assume.
  cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
  // With metric hinting on, cairo would round advances to whole pixels.
  cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
  cairo_scaled_font_t* sf = cairo_scaled_font_create(face(fmt.font, bold).cairo, &fm, &ctm, opt);
  cairo_font_options_destroy(opt);
  g_scaled[key] = sf;
  return sf;
}

// Breaks text into lines: at newlines always, and with wrap at the last space that still fits
// (a word wider than the field is split before the character that overflows).
std::vector<std::string> layoutLines(const TextFormat& fmt, const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!fmt.wrap || fmt.width <= 0) {
      // Without a width limit an empty paragraph still gives a line, as it does when wrapping, so
      // "a\n" lays out as two lines.
      out.push_back(para);
    } else {
      std::string line;
      size_t i = 0;
      while (i < para.size()) {
        // next word with the spaces after it
        size_t j = para.find(' ', i);
        size_t wordEnd = j == std::string::npos ? para.size() : j;
        size_t k = wordEnd;
        while (k < para.size() && para[k] == ' ') ++k;
        std::string word = para.substr(i, wordEnd - i);
        std::string trail = para.substr(wordEnd, k - wordEnd);
        // The new word is measured without its trailing spaces. With letters and spaces 10 wide
        // and a width of 50, "aaa bb" measures 60 and breaks into "aaa " and "bb".
        if (!line.empty() && textAdvance(fmt, line + word) > fmt.width) {
          out.push_back(line);
          line.clear();
        }
        if (line.empty() && textAdvance(fmt, word) > fmt.width) {
          // split the long word at character boundaries (UTF-8 aware)
          std::string part;
          for (size_t c = 0; c < word.size();) {
            size_t len = 1;
            unsigned char b = word[c];
            if (b >= 0xF0) len = 4;
            else if (b >= 0xE0) len = 3;
            else if (b >= 0xC0) len = 2;
            std::string ch = word.substr(c, len);
            // A part takes at least one character even if that alone is too wide, so no empty
            // lines appear.
            if (!part.empty() && textAdvance(fmt, part + ch) > fmt.width) {
              out.push_back(part);
              part.clear();
            }
            part += ch;
            c += len;
          }
          // The unsplit remainder carries on as an ordinary word, so the next word may join its
          // line.
          word = part;
        }
        // Trailing spaces may push the line past the width; measureText and drawText trim them
        // before measuring.
        line += word + trail;
        i = k;
      }
      out.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

std::string trimRight(const std::string& s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

}  // namespace

std::string fontPath(Font f, bool bold) {
  switch (f) {
    case Font::Arial:
      return bold ? "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
                  : "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    case Font::Verdana:
      return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case Font::Avenir:
      return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                  : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  }
  // An empty path fails to open, which sends loadFace to the system sans.
  return {};
}

bool registerFonts() {
  if (!g_registered) {
    g_registered = true;
    face(Font::Arial, false);
    face(Font::Verdana, true);
    face(Font::Avenir, false);
  }
  return g_allLoaded;
}

double textAdvance(const TextFormat& fmt, const std::string& utf8) {
  if (utf8.empty()) return 0;
  cairo_text_extents_t te;
  cairo_scaled_font_text_extents(scaledFont(fmt), utf8.c_str(), &te);
  return te.x_advance;
}

double lineHeight(const TextFormat& fmt) {
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(scaledFont(fmt), &fe);
  // Leaves out the font's own line gap, so lines sit directly under each other.
  return fe.ascent + fe.descent;
}

double fontAscent(const TextFormat& fmt) {
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(scaledFont(fmt), &fe);
  return fe.ascent;
}

TextMetrics measureText(const TextFormat& fmt, const std::string& utf8) {
  TextMetrics m;
  m.lines = layoutLines(fmt, utf8);
  for (const auto& l : m.lines) m.width = std::max(m.width, textAdvance(fmt, trimRight(l)));
  // Blank lines count towards the height.
  m.height = lineHeight(fmt) * double(m.lines.size());
  return m;
}

void drawText(Bitmap& bm, const TextFormat& fmt, const std::string& utf8, double x, double y) {
  if (bm.empty() || utf8.empty()) return;
  TextMetrics m = measureText(fmt, utf8);
  const double lh = lineHeight(fmt), asc = fontAscent(fmt);
  cairo_t* cr = cairo_create(bm.surface());
  cairo_set_scaled_font(cr, scaledFont(fmt));
  cairo_set_source_rgba(cr, ((fmt.rgb >> 16) & 255) / 255.0, ((fmt.rgb >> 8) & 255) / 255.0, (fmt.rgb & 255) / 255.0,
                        std::clamp(fmt.alpha, 0.0, 1.0));
  for (size_t i = 0; i < m.lines.size(); ++i) {
    std::string line = trimRight(m.lines[i]);
    // A blank line draws nothing but keeps its row, because the position below comes from i.
    if (line.empty()) continue;
    double lw = textAdvance(fmt, line);
    double lx = x;
    if (fmt.width > 0) {
      if (fmt.align == TextAlign::Center) lx = x + (fmt.width - lw) / 2;
      else if (fmt.align == TextAlign::Right) lx = x + fmt.width - lw;
    } else {
      if (fmt.align == TextAlign::Center) lx = x - lw / 2;
      else if (fmt.align == TextAlign::Right) lx = x - lw;
    }
    // cairo places text by its baseline, so the ascent is added to make y the top of the first
    // line.
    cairo_move_to(cr, lx, y + lh * double(i) + asc);
    cairo_show_text(cr, line.c_str());
  }
  cairo_destroy(cr);
  bm.markDirty();
}

}  // namespace host

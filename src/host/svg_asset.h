#pragma once
// Picture assets: SVG files under assets/art/, rendered by librsvg at whatever transform the art
// recipe asks for. A picture whose file is missing or broken becomes a plain drawn stand-in of the
// size the caller expects (a log line says so), so a missing asset never stops the game.
#include <memory>
#include <string>

#include "host/bitmap.h"

namespace host {

// The versions of cairo and librsvg in use: a new one may draw the same art a little differently.
std::string drawingLibrariesVersion();

// A file of the assets folder (base::assetDir()).
std::string assetPath(const std::string& relative);

class Picture {
 public:
  // assets/art/NAME.svg
  static Picture load(const std::string& name, double standInW, double standInH);
  static Picture fromFile(const std::string& path, double standInW, double standInH);
  // SVG text in memory (tests, generated art); `label` names it in log lines.
  static Picture fromSvg(const std::string& svg, const std::string& label, double standInW, double standInH);

  Picture(Picture&&) noexcept;
  Picture& operator=(Picture&&) noexcept;
  ~Picture();

  bool isStandIn() const { return handle_ == nullptr; }
  // Bounds in the picture's own coordinates: the document's size, starting at its viewBox origin
  // (0, 0 for most files). A stand-in is (0, 0, standInW, standInH).
  Rect bounds() const { return bounds_; }
  double width() const { return bounds_.w; }
  double height() const { return bounds_.h; }
  // Draws the picture through m (picture coordinates → bitmap pixels), smoothing on.
  void draw(Bitmap& bm, const Affine& m = {}) const;

 private:
  Picture() = default;
  void* handle_ = nullptr;  // RsvgHandle*
  Rect bounds_;
  std::string label_;
};

}  // namespace host

// The texture pass of rootCreated: every picture of the game is made here, once, packed into the
// sheets, and then the shared images are made from the packed regions.
#include "host/filters.h"
#include "host/fonts.h"
#include "base/log.h"
#include "shell/main.h"

namespace wrendal {

void Main::buildTextures() {
  host::registerFonts();
  checkSheetExistence(0);  // sheet 0 exists before anything registers
  startTextures();

  // pictures, in the order they are registered
  makeBodyTextures();
  makePerColorTextures();
  makeWorldTextures();
  makeSkinTextures();
  makeFontGlyphs();
  makeInterfaceTextures();

  finishTextures();

  // images of the packed regions
  makeWorldImages();
  makeSkinImages();
  makeGlyphImages();
  makeInterfaceImages();
  host::releaseFilterScratch();
  base::logf("texture pass: %zu pictures on %zu sheets", textures.size(), texture_sheets.size());
}

}  // namespace wrendal

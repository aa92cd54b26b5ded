/*
 * Checks its arguments, then hands the pixels to stb_image_write as four tightly packed bytes
 * each, w * 4 per row; a failed write is logged.
 */
#include "host/png_writer.h"

// The one place that compiles stb_image_write.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "base/log.h"

namespace host {

bool writePng(const std::string& path, int w, int h, const uint8_t* rgba) {
  if (w <= 0 || h <= 0 || !rgba || path.empty()) return false;
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba, w * 4)) {
    base::logf("writePng: cannot write %s", path.c_str());
    return false;
  }
  return true;
}

}  // namespace host

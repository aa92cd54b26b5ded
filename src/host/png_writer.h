#pragma once
// Writes 8-bit RGBA pixels (top row first, w*h*4 bytes) as a PNG file. False on any failure.
#include <cstdint>
#include <string>

namespace host {

bool writePng(const std::string& path, int w, int h, const uint8_t* rgba);

}  // namespace host

// PNG encoding of a captured picture: 8-bit RGB, no interlace, one zlib stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// A picture in memory: rows top to bottom, 3 bytes (R, G, B) per pixel, no padding.
struct RgbImage {
  int width = 0;   // pixels
  int height = 0;  // pixels
  std::vector<uint8_t> pixels;  // width * height * 3 bytes
};

// The whole PNG file for `image`. Throws std::invalid_argument for an empty picture or a pixel
// buffer whose size is not width * height * 3; std::runtime_error when zlib fails.
std::vector<uint8_t> EncodePng(const RgbImage& image);

}  // namespace e2e

/*
 * Builds a PNG file in memory from a checked pixel buffer. The rows are gathered with a filter
 * byte before each, compressed in one go, and wrapped as chunks behind the file signature. The
 * helpers only append to the vector they are given, so the order of calls is the order of bytes in
 * the file.
 */
#include "tests/e2e/driver/png.h"

#include <zlib.h>

#include <stdexcept>

namespace e2e {
namespace {

// Most significant byte first, as PNG requires: 300 becomes 00 00 01 2C.
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// One chunk: length, type, data, and the CRC-32 over type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutBe32(out, uint32_t(data.size()));
  // Remembered so that the CRC starts at the type and leaves out the length before it.
  size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + type_at, uInt(4 + data.size()));
  PutBe32(out, uint32_t(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0)
    throw std::invalid_argument("PNG: empty picture");
  const size_t row = size_t(image.width) * 3;
  if (image.pixels.size() != row * size_t(image.height))
    throw std::invalid_argument("PNG: pixel buffer does not match the picture size");

  // Each scanline is preceded by its filter type; 0 (none) keeps the encoder trivial.
  std::vector<uint8_t> raw;
  // A 3 × 2 picture has rows of 9 bytes and needs (9 + 1) × 2 = 20.
  raw.reserve((row + 1) * size_t(image.height));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    const uint8_t* src = image.pixels.data() + row * size_t(y);
    raw.insert(raw.end(), src, src + row);
  }
  // The bound covers the worst case; compress2 replaces it with the size used, and the buffer is
  // cut to that.
  uLongf packed_size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 6) != Z_OK)
    throw std::runtime_error("PNG: zlib could not compress the picture");
  packed.resize(packed_size);

  std::vector<uint8_t> header;
  PutBe32(header, uint32_t(image.width));
  PutBe32(header, uint32_t(image.height));
  header.push_back(8);  // bits per channel
  header.push_back(2);  // colour type: RGB
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering
  header.push_back(0);  // no interlace

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace e2e

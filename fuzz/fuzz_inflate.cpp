// In-memory inflation of any stream: input = uncompressed size (u32, little-endian, kept under
// 4 MiB), stored CRC (u32), then the compressed bytes. The strict check and the installer's
// lenient inflation must agree, and never read or write out of bounds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "payload/crc32.h"
#include "payload/inflate.h"
#include "payload/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace payload;
  if (size < 8) return 0;
  uint32_t uncompressed = ReadU32(data) % (4u << 20);
  uint32_t crc = ReadU32(data + 4);
  const uint8_t* stream = data + 8;
  size_t length = size - 8;
  StreamCheck check = VerifyEntryStream(stream, length, uncompressed, crc);
  std::vector<uint8_t> out;
  bool inflated = InflateToMemory(stream, length, uncompressed, out);
  if (inflated && out.size() != uncompressed) std::abort();
  if (out.size() > uncompressed) std::abort();  // never more than asked, even on failure
  if (check == StreamCheck::kOk) {
    if (!inflated || Crc32(out.data(), out.size()) != crc) std::abort();
  }
  if (check == StreamCheck::kCrcMismatch || check == StreamCheck::kLong ||
      check == StreamCheck::kTrailingBytes) {
    if (!inflated) std::abort();  // the installer writes these in full
  }
  return 0;
}

#include "payload/crc32.h"

#include <zlib.h>

#include <memory>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <emmintrin.h>
#include <wmmintrin.h>
#define CW_CRC_FOLDING 1
#endif

namespace payload {
namespace {

// The one-table-look-up-per-byte CRC-32 (1 KiB of table, made on first use): the stub carries
// it rather than zlib's several-bytes-a-step routine and its 4 KiB of tables, as the folding
// below does the bulk where the processor can.
struct ByteTable {
  uint32_t entry[256];
};
const ByteTable& TheByteTable() {
  static const ByteTable table = [] {
    ByteTable t;
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t.entry[n] = c;
    }
    return t;
  }();
  return table;
}

uint32_t ByBytes(uint32_t running, const uint8_t* p, size_t n) {
  const ByteTable& table = TheByteTable();
  uint32_t c = ~running;
  while (n--) c = table.entry[(c ^ *p++) & 0xFF] ^ (c >> 8);
  return ~c;
}

#ifdef CW_CRC_FOLDING
// Whether the processor has carry-less multiplication (PCLMULQDQ) and SSE2. Asked once at
// start-up, before any worker runs: a local static's guard would cost the stub the library's
// locking code for it.
const bool kCanFold = [] {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_PCLMUL) && (d & bit_SSE2);
}();
bool CanFold() { return kCanFold; }

// The CRC-32 by folding: the data, 16 bytes at a time, are multiplied down (carry-less, modulo
// the polynomial) into one 16-byte remainder whose CRC is the CRC of everything folded so far;
// the byte table finishes it and the last 0 to 15 bytes. `n` is at least 32. Several times
// zlib's speed.
// 32-bit Windows promises only 4-byte stack alignment to the window procedures this runs under,
// so the function aligns its own stack for the 16-byte values it keeps there.
__attribute__((target("pclmul,sse2"), force_align_arg_pointer)) uint32_t Fold(
    uint32_t running, const uint8_t* p, size_t n) {
  // x^160 and x^96 modulo the polynomial, bit-reflected: the weights of the remainder's first
  // and second 8 bytes once 16 more bytes follow them.
  const __m128i k = _mm_set_epi64x(0x0CCAA009Ell, 0x1751997D0ll);
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  x = _mm_xor_si128(x, _mm_cvtsi32_si128(static_cast<int>(~running)));
  p += 16;
  n -= 16;
  while (n >= 16) {
    const __m128i first = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i second = _mm_clmulepi64_si128(x, k, 0x11);
    x = _mm_xor_si128(_mm_xor_si128(first, second),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    p += 16;
    n -= 16;
  }
  alignas(16) uint8_t remainder[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(remainder), x);
  const uint32_t folded = ByBytes(0xFFFFFFFFu, remainder, 16);
  return ByBytes(folded, p, n);
}
#endif

// The same value as the one-table-look-up-per-byte definition: folded where the processor can,
// else byte by byte.
inline uint32_t Update(uint32_t running, const uint8_t* p, size_t n) {
#ifdef CW_CRC_FOLDING
  if (n >= 64 && CanFold()) return Fold(running, p, n);
#endif
  return ByBytes(running, p, n);
}

}  // namespace

uint32_t ComputeFileCRC32(platform::FileSystem& files, const std::string& path, uint8_t* block,
                          size_t block_size, const std::function<void()>& after_each_read) {
  uint32_t running = 0;
  std::unique_ptr<platform::File> file = files.OpenRead(path);
  size_t got;
  do {
    got = file->Read(block, block_size);
    running = Update(running, block, got);
    if (after_each_read) after_each_read();
  } while (got == block_size);
  return running;
}

uint32_t Crc32(const void* data, size_t size, uint32_t running) {
  if (size == 0) return running;
  return Update(running, static_cast<const uint8_t*>(data), size);
}

uint32_t Crc32Combine(uint32_t first, uint32_t second, uint32_t second_size) {
  return static_cast<uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(second_size)));
}

uint32_t Adler32Combine(uint32_t first, uint32_t second, uint32_t second_size) {
  return static_cast<uint32_t>(adler32_combine(first, second, static_cast<z_off_t>(second_size)));
}

}  // namespace payload

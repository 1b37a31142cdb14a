#include "payload/crc32.h"

#include <array>
#include <memory>
#include <vector>

namespace payload {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

using Table = std::array<uint32_t, 256>;

void FillTable(Table& table) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    table[i] = c;
  }
}

const Table& StaticTable() {
  static const Table table = [] {
    Table t;
    FillTable(t);
    return t;
  }();
  return table;
}

inline uint32_t Update(const Table& table, uint32_t running, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) running = table[(running ^ p[i]) & 0xFF] ^ (running >> 8);
  return running;
}

}  // namespace

uint32_t ComputeFileCRC32(platform::FileSystem& files, const std::string& path,
                          size_t block_size) {
  if (block_size == 0) block_size = kCrcBlockSize;
  // Filled on every call, on this call's own stack so that concurrent callers never share it.
  Table table;
  FillTable(table);
  uint32_t running = 0xFFFFFFFFu;
  std::unique_ptr<platform::File> file = files.OpenRead(path);
  std::vector<uint8_t> block(block_size);
  size_t got;
  do {
    got = file->Read(block.data(), block_size);
    running = Update(table, running, block.data(), got);
  } while (got == block_size);
  return running ^ 0xFFFFFFFFu;
}

uint32_t Crc32(const void* data, size_t size, uint32_t running) {
  uint32_t c = running ^ 0xFFFFFFFFu;
  c = Update(StaticTable(), c, static_cast<const uint8_t*>(data), size);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace payload

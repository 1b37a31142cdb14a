#include "payload/crc32.h"

#include <zlib.h>

#include <memory>

namespace payload {
namespace {

// zlib's own routine: the same value as the one-table-look-up-per-byte definition, several
// bytes per step, and already linked for the inflater.
inline uint32_t Update(uint32_t running, const uint8_t* p, size_t n) {
  return static_cast<uint32_t>(crc32_z(running, p, n));
}

}  // namespace

uint32_t ComputeFileCRC32(platform::FileSystem& files, const std::string& path,
                          size_t block_size) {
  if (block_size == 0) block_size = kCrcBlockSize;
  // Left uninitialised: only the bytes each read delivers are looked at.
  std::unique_ptr<uint8_t[]> block(new uint8_t[block_size]);
  return ComputeFileCRC32(files, path, block.get(), block_size);
}

uint32_t ComputeFileCRC32(platform::FileSystem& files, const std::string& path, uint8_t* block,
                          size_t block_size) {
  uint32_t running = 0;
  std::unique_ptr<platform::File> file = files.OpenRead(path);
  size_t got;
  do {
    got = file->Read(block, block_size);
    running = Update(running, block, got);
  } while (got == block_size);
  return running;
}

uint32_t Crc32(const void* data, size_t size, uint32_t running) {
  if (size == 0) return running;  // zlib would restart at 0 for a null pointer
  return Update(running, static_cast<const uint8_t*>(data), size);
}

}  // namespace payload

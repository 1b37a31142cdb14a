// CRC-32 as IEEE 802.3 and zlib's crc32 define it (reflected polynomial 0xEDB88320, initial value
// and final complement 0xFFFFFFFF), of a file on disk and of bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace payload {

// CRC-32 of the whole file at `path`, re-read from disk through `files` into the caller's `block`
// of `block_size` bytes (at least 1) while each read delivers a full block; the first short read
// (0 bytes at the end) is the last, and `block` holds the file's last bytes afterwards. Larger
// blocks give the same value with fewer reads. `after_each_read` (when set) runs after every
// read, and what it throws passes. Throws cw::IoError when the file cannot be opened or a read
// fails; the file is closed on every path.
uint32_t ComputeFileCRC32(platform::FileSystem& files, const std::string& path, uint8_t* block,
                          size_t block_size, const std::function<void()>& after_each_read = {});

// Continues the CRC-32 `running` (0 to start) over `size` bytes at `data`; equal to zlib's
// crc32(running, data, size). Never fails.
uint32_t Crc32(const void* data, size_t size, uint32_t running = 0);

// The CRC-32 of two byte runs one after the other, from the CRC-32 of each and the second's
// length in bytes (below 2 GiB); zlib's crc32_combine. Never fails.
uint32_t Crc32Combine(uint32_t first, uint32_t second, uint32_t second_size);
// The same for Adler-32 (zlib's adler32_combine).
uint32_t Adler32Combine(uint32_t first, uint32_t second, uint32_t second_size);

}  // namespace payload

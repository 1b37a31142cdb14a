// The writing side of the layout: zlib streams and whole installers built in memory, for the
// packer and for tests that need an installer file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "payload/layout.h"

namespace payload {

// One zlib stream (RFC 1950, 15-bit window) of `size` bytes at `data` at zlib level `level`
// (0 to 9, or -1 for zlib's default). Throws std::invalid_argument for a bad level and
// std::bad_alloc when memory runs out.
std::vector<uint8_t> Compress(const void* data, size_t size, int level = -1);

// A file to carry, as the packer would store it.
struct PlainEntry {
  std::string stored_path;  // Windows-1252, at most 260 bytes
  std::string content;      // the file's bytes
};

// Appends one entry (header then `compressed`) to `out`.
// Throws cw::Error as SerializeEntryHeader does, std::invalid_argument when `compressed` holds
// 4 GiB or more.
void AppendEntry(std::vector<uint8_t>& out, const EntryHeader& header,
                 const std::vector<uint8_t>& compressed);

// Appends the trailer to `out`.
void AppendTrailer(std::vector<uint8_t>& out, const Trailer& trailer);

// `image` followed by every entry, compressed at `level`, and the trailer (payload start =
// image size, entry count = entries.size(), spare 0). Throws as Compress and AppendEntry do, and
// std::invalid_argument when the result would reach 2 GiB.
std::vector<uint8_t> BuildInstaller(const std::vector<uint8_t>& image,
                                    const std::vector<PlainEntry>& entries, int level = -1);

}  // namespace payload

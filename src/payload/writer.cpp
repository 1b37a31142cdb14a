/*
 * Builds an installer in memory by appending to one byte vector: the image, then a header and zlib
 * stream per file, then the trailer. BuildInstaller drives the other functions and checks the size
 * as the vector grows.
 */
#include "payload/writer.h"

#include <zlib.h>

#include <new>
#include <stdexcept>

#include "payload/crc32.h"

namespace payload {

std::vector<uint8_t> Compress(const void* data, size_t size, int level) {
  if (level < -1 || level > 9) throw std::invalid_argument("compression level outside 0-9");
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) throw std::bad_alloc();
  std::vector<uint8_t> out;
  const uint8_t* in = static_cast<const uint8_t*>(data);
  size_t left = size;
  uint8_t buffer[64 * 1024];
  int r;
  do {
    // avail_in can be narrower than size_t, so input goes in by pieces of at most 1 GiB: 2.5 GiB
    // is fed as 1, 1 and 0.5.
    if (z.avail_in == 0 && left) {
      size_t n = left < (size_t{1} << 30) ? left : size_t{1} << 30;
      z.next_in = const_cast<Bytef*>(in);
      z.avail_in = static_cast<uInt>(n);
      in += n;
      left -= n;
    }
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    // Z_FINISH starts once the last piece is handed over and repeats until the stream ends. Empty
    // input starts with it and still gives a complete stream.
    r = deflate(&z, left ? Z_NO_FLUSH : Z_FINISH);
    // z has no destructor, so zlib's memory must be released by hand if the vector cannot grow.
    try {
      out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } catch (...) {
      deflateEnd(&z);
      throw;
    }
  } while (r != Z_STREAM_END);
  deflateEnd(&z);
  return out;
}

void AppendEntry(std::vector<uint8_t>& out, const EntryHeader& header,
                 const std::vector<uint8_t>& compressed) {
  if (compressed.size() > UINT32_MAX) throw std::invalid_argument("entry of 4 GiB or more");
  EntryHeader h = header;
  // Set in the copy from the real data, so the caller's value does not matter.
  h.compressed_size = static_cast<uint32_t>(compressed.size());
  auto bytes = SerializeEntryHeader(h);
  out.insert(out.end(), bytes.begin(), bytes.end());
  out.insert(out.end(), compressed.begin(), compressed.end());
}

void AppendTrailer(std::vector<uint8_t>& out, const Trailer& trailer) {
  auto bytes = SerializeTrailer(trailer);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> BuildInstaller(const std::vector<uint8_t>& image,
                                    const std::vector<PlainEntry>& entries, int level) {
  if (image.size() >= kMaxInstallerSize) throw std::invalid_argument("installer of 2 GiB or more");
  std::vector<uint8_t> out = image;
  for (const PlainEntry& e : entries) {
    if (e.content.size() > UINT32_MAX) throw std::invalid_argument("file of 4 GiB or more");
    EntryHeader h;
    h.stored_path = e.stored_path;
    h.uncompressed_size = static_cast<uint32_t>(e.content.size());
    // The checksum covers the plain content, not the compressed bytes.
    h.stored_crc = Crc32(e.content.data(), e.content.size());
    AppendEntry(out, h, Compress(e.content.data(), e.content.size(), level));
    // Counts the trailer, which is not appended yet.
    if (out.size() + kTrailerSize >= kMaxInstallerSize)
      throw std::invalid_argument("installer of 2 GiB or more");
  }
  Trailer t;
  t.entry_count = static_cast<int32_t>(entries.size());
  t.payload_start = static_cast<uint32_t>(image.size());
  AppendTrailer(out, t);
  return out;
}

}  // namespace payload

// Trailer and entry-header parsing over any bytes: parsing never reads past the record, and what
// the writer makes of a parsed record parses back to the same values.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "payload/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace payload;
  if (size >= kTrailerSize) {
    auto t = ParseTrailer(data + size - kTrailerSize);
    if (t.has_value() != HasSignature(data + size - kTrailerSize)) std::abort();
    if (t) {
      auto bytes = SerializeTrailer(*t);
      auto back = ParseTrailer(bytes.data());
      if (!back || back->entry_count != t->entry_count || back->payload_start != t->payload_start ||
          back->spare != t->spare)
        std::abort();
    }
  }
  if (size >= kEntryHeaderSize) {
    EntryHeader h = ParseEntryHeader(data);
    if (h.stored_path.size() > kPathFieldSize || h.stored_path.find('\0') != std::string::npos)
      std::abort();
    if (std::memcmp(h.stored_path.data(), data, h.stored_path.size()) != 0) std::abort();
    auto bytes = SerializeEntryHeader(h);
    EntryHeader back = ParseEntryHeader(bytes.data());
    if (back.stored_path != h.stored_path || back.compressed_size != h.compressed_size ||
        back.uncompressed_size != h.uncompressed_size || back.stored_crc != h.stored_crc)
      std::abort();
  }
  std::string path(reinterpret_cast<const char*>(data), size < 300 ? size : 300);
  std::string name = FileNamePart(path);
  if (name.find_first_of("\\:") != std::string::npos) std::abort();
  if (path.compare(path.size() - name.size(), name.size(), name) != 0) std::abort();
  return 0;
}

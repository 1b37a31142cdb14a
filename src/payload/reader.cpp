#include "payload/reader.h"

namespace payload {

TrailerRead ReadTrailer(platform::File& file) {
  TrailerRead r;
  r.file_size = file.Size();
  if (r.file_size < kTrailerSize) {
    r.too_short = true;
    return r;
  }
  r.trailer_at = r.file_size - kTrailerSize;
  file.Seek(r.trailer_at);
  uint8_t bytes[kTrailerSize];
  if (file.Read(bytes, sizeof bytes) != sizeof bytes) throw cw::IoError("Stream read error");
  r.trailer = ParseTrailer(bytes);
  return r;
}

void ReadExact(platform::File& file, uint8_t* buffer, size_t count) {
  size_t got = 0;
  while (got < count) {
    size_t n = file.Read(buffer + got, count - got);
    if (n == 0) throw cw::IoError("Read beyond end of file");
    got += n;
  }
}

std::optional<EntryHeader> ReadEntryHeaderAt(platform::File& file, uint64_t offset, uint64_t limit) {
  if (!EndsBy(offset, kEntryHeaderSize, limit)) return std::nullopt;
  uint8_t raw[kEntryHeaderSize];
  file.Seek(offset);
  ReadExact(file, raw, sizeof raw);
  return ParseEntryHeader(raw);
}

}  // namespace payload

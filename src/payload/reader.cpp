#include "payload/reader.h"

#include <algorithm>

namespace payload {
namespace {

// PE format: offsets and sizes in bytes.
constexpr size_t kDosHeaderSize = 64;
constexpr size_t kPeOffsetAt = 0x3C;         // e_lfanew in the DOS header
constexpr size_t kCoffSize = 24;             // "PE\0\0" and the file header
constexpr size_t kSectionCountAt = 6;        // from "PE\0\0"
constexpr size_t kOptionalSizeAt = 20;       // from "PE\0\0"
constexpr size_t kSizeOfHeadersAt = 60;      // in the optional header
constexpr size_t kSecurityEntry = 4;         // data directory entry of the certificate table
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kSectionRawSizeAt = 16;
constexpr size_t kSectionRawOffsetAt = 20;
constexpr size_t kMaxSections = 96;          // what the Windows loader accepts
constexpr size_t kOptionalRead = 112 + 8 * (kSecurityEntry + 1);  // up to PE32+'s entry 4

uint16_t ReadU16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

// Reads `count` bytes at `offset` when they lie within `file_size`; false, nothing read, if not.
bool ReadWithin(platform::File& file, uint64_t file_size, uint64_t offset, uint8_t* buffer,
                size_t count) {
  if (!EndsBy(offset, count, file_size)) return false;
  file.Seek(offset);
  ReadExact(file, buffer, count);
  return true;
}

// The trailer before a trusted certificate table (its offset and what it says), or nullopt.
struct FoundTrailer {
  uint64_t at;
  Trailer trailer;
};
std::optional<FoundTrailer> TrailerBeforeTable(platform::File& file, uint64_t file_size,
                                           const SecurityDirectory& pe) {
  const CertificateTable& t = pe.table;
  if (t.offset > file_size || t.size != file_size - t.offset) return std::nullopt;
  // The trailer and the padding after it, as far back as they may reach, never into the image.
  const uint64_t lowest = std::max(pe.image_end, t.offset - std::min<uint64_t>(t.offset, kTrailerSize + kMaxPadding));
  if (t.offset < lowest + kTrailerSize) return std::nullopt;
  uint8_t tail[kTrailerSize + kMaxPadding];
  const size_t count = static_cast<size_t>(t.offset - lowest);
  file.Seek(lowest);
  ReadExact(file, tail, count);
  for (size_t padding = 0; padding <= kMaxPadding && padding + kTrailerSize <= count; ++padding) {
    if (padding > 0 && tail[count - padding] != 0) break;  // only zero bytes before the table
    const uint8_t* candidate = tail + count - padding - kTrailerSize;
    if (HasSignature(candidate))
      return FoundTrailer{t.offset - padding - kTrailerSize, *ParseTrailer(candidate)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<PeLayout> ReadPeLayout(platform::File& file, uint64_t file_size) {
  uint8_t dos[kDosHeaderSize];
  if (!ReadWithin(file, file_size, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
    return std::nullopt;
  const uint64_t pe_at = ReadU32(dos + kPeOffsetAt);
  uint8_t pe[kCoffSize + kOptionalRead] = {};
  if (!ReadWithin(file, file_size, pe_at, pe, kCoffSize) || ReadU32(pe) != 0x00004550)
    return std::nullopt;
  const size_t sections = ReadU16(pe + kSectionCountAt);
  const size_t optional_size = ReadU16(pe + kOptionalSizeAt);
  const uint8_t* optional = pe + kCoffSize;
  const size_t optional_read = std::min(optional_size, kOptionalRead);
  if (optional_read < kSizeOfHeadersAt + 4 ||
      !ReadWithin(file, file_size, pe_at + kCoffSize, pe + kCoffSize, optional_read))
    return std::nullopt;
  size_t directories_at;  // in the optional header, after NumberOfRvaAndSizes
  switch (ReadU16(optional)) {
    case 0x10B: directories_at = 96; break;   // PE32
    case 0x20B: directories_at = 112; break;  // PE32+
    default: return std::nullopt;
  }
  PeLayout layout;
  const size_t entry_at = directories_at + 8 * kSecurityEntry;
  if (optional_read >= entry_at + 8 && ReadU32(optional + directories_at - 4) > kSecurityEntry) {
    layout.table.offset = ReadU32(optional + entry_at);
    layout.table.size = ReadU32(optional + entry_at + 4);
  }

  const uint64_t sections_at = pe_at + kCoffSize + optional_size;
  layout.image_end = std::max<uint64_t>(ReadU32(optional + kSizeOfHeadersAt),
                                        sections_at + sections * kSectionHeaderSize);
  if (sections > kMaxSections || layout.image_end > file_size) {
    // An image that does not fit its file leaves no room for a payload.
    layout.image_end = std::max(layout.image_end, file_size);
    return layout;
  }
  // The section table ends by image_end, so within the file.
  uint8_t section[kSectionHeaderSize * kMaxSections];
  file.Seek(sections_at);
  ReadExact(file, section, sections * kSectionHeaderSize);
  for (size_t i = 0; i < sections; ++i) {
    const uint8_t* s = section + i * kSectionHeaderSize;
    const uint64_t raw_size = ReadU32(s + kSectionRawSizeAt);
    if (raw_size) layout.image_end = std::max(layout.image_end, ReadU32(s + kSectionRawOffsetAt) + raw_size);
  }
  return layout;
}

std::optional<SecurityDirectory> ReadSecurityDirectory(platform::File& file, uint64_t file_size) {
  const std::optional<PeLayout> layout = ReadPeLayout(file, file_size);
  if (!layout || layout->table.size == 0) return std::nullopt;
  SecurityDirectory d;
  d.table = layout->table;
  d.image_end = std::min(layout->image_end, file_size);
  return d;
}

std::optional<uint64_t> ProgramImageEnd(platform::File& file) {
  const std::optional<PeLayout> layout = ReadPeLayout(file, file.Size());
  if (!layout) return std::nullopt;
  return layout->image_end;
}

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
  if (r.trailer) return r;

  const std::optional<SecurityDirectory> pe = ReadSecurityDirectory(file, r.file_size);
  if (!pe) return r;
  const std::optional<FoundTrailer> found = TrailerBeforeTable(file, r.file_size, *pe);
  if (!found) return r;
  r.trailer_at = found->at;
  r.trailer = found->trailer;
  r.certificate_table = pe->table;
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

PayloadPlaceFault CheckPayloadPlace(const TrailerRead& read, std::optional<uint64_t> image_end) {
  const Trailer& t = *read.trailer;
  if (!image_end) return PayloadPlaceFault::kNoProgramImage;
  if (t.payload_start < *image_end) return PayloadPlaceFault::kStartInImage;
  if (t.payload_start > read.trailer_at) return PayloadPlaceFault::kStartPastTrailer;
  const uint64_t room = read.trailer_at - t.payload_start;
  if (t.entry_count > 0 && room / kEntryHeaderSize < static_cast<uint64_t>(t.entry_count))
    return PayloadPlaceFault::kTooManyEntries;
  return PayloadPlaceFault::kNone;
}

const char* Describe(PayloadPlaceFault fault) {
  switch (fault) {
    case PayloadPlaceFault::kNone: return "the payload lies between the program and the trailer";
    case PayloadPlaceFault::kNoProgramImage: return "no Windows program (PE headers) in front";
    case PayloadPlaceFault::kStartInImage: return "the payload start lies inside the program image";
    case PayloadPlaceFault::kStartPastTrailer: return "the payload start lies past the trailer";
    case PayloadPlaceFault::kTooManyEntries:
      return "the entry count's headers alone do not fit between the payload start and the trailer";
  }
  return "the payload's place is refused";
}

}  // namespace payload

#include "payload/reader.h"

#include <algorithm>

namespace payload {
namespace {

// The trailer just before the table of a signed file (its offset and what it says), or nullopt:
// the table ends the file, and the trailer, with only zero bytes between it and the table, lies
// wholly after the program image's headers and sections.
struct FoundTrailer {
  uint64_t at;
  Trailer trailer;
};
std::optional<FoundTrailer> TrailerBeforeTable(platform::File& file, uint64_t file_size,
                                               const PeLayout& pe) {
  const CertificateTable& t = pe.table;
  // The trailer and the padding after it, as far back as they may reach, never into the image.
  const uint64_t image_end = std::min(pe.image_end, file_size);
  // At most 355 bytes back, which is what the tail buffer holds; the inner min keeps the
  // subtraction from wrapping for a table offset below 355. With a table at 10000 and an image
  // ending before 9645, the search starts at 9645.
  const uint64_t lowest =
      std::max(image_end, t.offset - std::min<uint64_t>(t.offset, kTrailerSize + kMaxPadding));
  if (t.offset < lowest + kTrailerSize) return std::nullopt;
  uint8_t tail[kTrailerSize + kMaxPadding];
  const size_t count = static_cast<size_t>(t.offset - lowest);
  file.Seek(lowest);
  ReadExact(file, tail, count);
  // Tries the trailer flush against the table, then one byte lower each round, so a round tests
  // only the byte it newly leaves as padding. A tail of 350 bytes allows paddings 0, 1 and 2.
  for (size_t padding = 0; padding <= kMaxPadding && padding + kTrailerSize <= count; ++padding) {
    if (padding > 0 && tail[count - padding] != 0) break;  // only zero bytes before the table
    const uint8_t* candidate = tail + count - padding - kTrailerSize;
    if (HasSignature(candidate))
      return FoundTrailer{t.offset - padding - kTrailerSize, *ParseTrailer(candidate)};
  }
  return std::nullopt;
}

}  // namespace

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
  const std::optional<PeLayout> pe = ReadPeLayout(file, r.file_size);
  // A file without PE headers takes the unsigned path too; it is CheckPayloadPlace that refuses
  // it, when given no image end.
  if (!pe || !pe->Signed()) {
    r.trailer = ParseTrailer(bytes);
    return r;
  }

  // Signed: the end of the file lies in the table, which the signature does not cover.
  const CertificateTable& t = pe->table;
  r.certificate_table = t;
  if (HasSignature(bytes)) {
    r.signed_fault = SignedFault::kTrailerAtEnd;
    return r;
  }
  // The first comparison keeps the subtraction from wrapping, and past this point the table offset
  // lies within the file, as the search before it needs.
  if (t.offset > r.file_size || t.size != r.file_size - t.offset) {
    r.signed_fault = SignedFault::kTableNotAtEnd;
    return r;
  }
  const std::optional<FoundTrailer> found = TrailerBeforeTable(file, r.file_size, *pe);
  if (!found) {
    r.signed_fault = SignedFault::kNoTrailerBeforeTable;
    return r;
  }
  // Replaces the end-of-file position set above, because CheckPayloadPlace measures the payload's
  // room up to this offset.
  r.trailer_at = found->at;
  r.trailer = found->trailer;
  return r;
}

const char* Describe(SignedFault fault) {
  switch (fault) {
    case SignedFault::kNone: return "the payload trailer lies just before the certificate table";
    case SignedFault::kTrailerAtEnd:
      return "a payload trailer lies inside or after the certificate table";
    case SignedFault::kTableNotAtEnd: return "the certificate table does not end the file";
    case SignedFault::kNoTrailerBeforeTable:
      return "no payload trailer lies just before the certificate table";
  }
  return "the certificate table is refused";
}

void ReadExact(platform::File& file, uint8_t* buffer, size_t count) {
  size_t got = 0;
  while (got < count) {
    // A short read just continues the loop; only a read of 0 bytes counts as the end.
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
  if (*image_end > read.trailer_at) return PayloadPlaceFault::kImagePastTrailer;
  if (t.entry_count <= 0) return PayloadPlaceFault::kNone;  // nothing is read from its place
  if (t.payload_start < *image_end) return PayloadPlaceFault::kStartInImage;
  if (t.payload_start > read.trailer_at) return PayloadPlaceFault::kStartPastTrailer;
  const uint64_t room = read.trailer_at - t.payload_start;
  // Fewer whole headers fit than the count says (the product cannot overflow: the count is
  // below 2^31).
  if (t.entry_count > 0 && room < static_cast<uint64_t>(t.entry_count) * kEntryHeaderSize)
    return PayloadPlaceFault::kTooManyEntries;
  return PayloadPlaceFault::kNone;
}

PayloadFound FindPayload(platform::File& file) {
  PayloadFound found;
  found.read = ReadTrailer(file);
  const std::optional<Trailer>& trailer = found.read.trailer;
  if (!trailer) return found;
  found.image_end = ProgramImageEnd(file);
  found.fault = CheckPayloadPlace(found.read, found.image_end);
  found.place = PayloadPlace{trailer->entry_count, trailer->payload_start, found.read.trailer_at,
                             found.image_end.value_or(0)};
  return found;
}

const char* Describe(PayloadPlaceFault fault) {
  switch (fault) {
    case PayloadPlaceFault::kNone: return "the payload lies between the program and the trailer";
    case PayloadPlaceFault::kNoProgramImage: return "no Windows program (PE headers) in front";
    case PayloadPlaceFault::kImagePastTrailer:
      return "the program image reaches past the start of the trailer";
    case PayloadPlaceFault::kStartInImage: return "the payload start lies inside the program image";
    case PayloadPlaceFault::kStartPastTrailer: return "the payload start lies past the trailer";
    case PayloadPlaceFault::kTooManyEntries:
      return "the entry count's headers alone do not fit between the payload start and the trailer";
  }
  return "the payload's place is refused";
}

}  // namespace payload

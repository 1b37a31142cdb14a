/*
 * Steps through the entries one Next() call at a time. stop_ decides whether a call reads at all,
 * and offset_ carries the place of the next header from one call to the next.
 */
#include "payload/walk.h"

#include "payload/reader.h"
#include "payload/stored_path.h"

namespace payload {

EntryWalk::EntryWalk(platform::File& file, uint64_t payload_start, int32_t entry_count,
                     uint64_t trailer_at)
    : file_(file), count_(entry_count > 0 ? entry_count : 0), trailer_at_(trailer_at),
      offset_(payload_start) {
  StopIfCounted();
}

// With a count of 0 this ends the walk in the constructor, before any read.
void EntryWalk::StopIfCounted() {
  if (index_ == count_)
    stop_ = offset_ == trailer_at_ ? WalkStop::kCountReached : WalkStop::kEndsElsewhere;
}

std::optional<EntryPlace> EntryWalk::Next() {
  if (stop_ != WalkStop::kWalking) return std::nullopt;
  // Counted before the checks, so stopped_at() names the entry that fails them.
  ++index_;
  // Stopped until the header is read: a read that throws leaves the walk here.
  stop_ = WalkStop::kHeaderPastTrailer;
  if (!EndsBy(offset_, kEntryHeaderSize, trailer_at_)) return std::nullopt;
  uint8_t raw[kEntryHeaderSize];
  file_.Seek(offset_);
  ReadExact(file_, raw, sizeof raw);
  EntryPlace place;
  place.index = index_;
  place.header_at = offset_;
  place.header = ParseEntryHeader(raw);
  place.segments = ParseSegmentTable(raw);
  place.data_at = offset_ + kEntryHeaderSize;
  if (!IsSoundStoredPath(place.header.stored_path)) {
    // offset_ stays at this header, since the size that would move it on is not relied upon.
    stop_ = WalkStop::kUnsoundPath;
    refused_ = std::move(place);
    return std::nullopt;
  }
  if (!EndsBy(place.data_at, place.header.compressed_size, trailer_at_)) {
    stop_ = WalkStop::kDataPastTrailer;
    offset_ = NextEntryOffset(place.header_at, place.header.compressed_size);
    refused_ = std::move(place);
    return std::nullopt;
  }
  stop_ = WalkStop::kWalking;
  offset_ = NextEntryOffset(place.header_at, place.header.compressed_size);
  // Compares offset_ with the trailer, so offset_ must have moved first.
  StopIfCounted();
  return place;
}

}  // namespace payload

// The one walk through a payload's entries, header to header, used by everything that reads them
// in order (the installer's extraction, the packer's list and verify, the fuzzers). It yields each
// entry with its place and stops with the reason it stopped; each caller says a stop its own way.
//
//   payload start -> [header 1][data 1][header 2][data 2] ... [header n][data n] -> trailer
//
// Entry k+1's header follows entry k's compressed bytes. The walk stops at the first of:
//   kHeaderPastTrailer  entry k's header does not end by the trailer (nothing of it is known)
//   kUnsoundPath        its stored path breaks the stored-path rule: no packer wrote this header,
//                       so neither its destination nor its sizes can be trusted
//   kDataPastTrailer    its compressed bytes do not end by the trailer
//   kEndsElsewhere      all n entries were walked, but the last one ends elsewhere than at the trailer
//   kCountReached       all n entries were walked and the last one ends at the trailer (sound)
#pragma once

#include <cstdint>
#include <optional>

#include "payload/layout.h"
#include "payload/segments.h"
#include "platform/platform.h"

namespace payload {

// An entry and where it lies in the installer file (offsets in bytes from the start of the file).
struct EntryPlace {
  int32_t index = 0;       // 1 for the first entry
  uint64_t header_at = 0;  // its kEntryHeaderSize-byte header
  EntryHeader header;
  SegmentTableParse segments;  // what header bytes 260..519 say (no table, a table, or a fault)
  uint64_t data_at = 0;        // its header.compressed_size bytes of zlib stream
};

enum class WalkStop {
  kWalking,  // not stopped yet
  kHeaderPastTrailer,
  kUnsoundPath,
  kDataPastTrailer,
  kEndsElsewhere,
  kCountReached,
};

class EntryWalk {
 public:
  // A walk of `entry_count` entries (0 or less: none) from `payload_start`, none of them reaching
  // past `trailer_at`. Reads nothing yet.
  EntryWalk(platform::File& file, uint64_t payload_start, int32_t entry_count, uint64_t trailer_at);

  // The next entry, its header read (the file is left positioned after it); nullopt when the
  // walk stops at it or had stopped (stop() says why). Throws cw::IoError when the
  // file delivers fewer bytes than it holds, and whatever `file` throws; the walk is then stopped
  // with kHeaderPastTrailer.
  std::optional<EntryPlace> Next();

  // Why the walk stopped; kWalking while entries remain to be read. The walk stops as soon as
  // Next() gives the last counted entry (kCountReached or kEndsElsewhere), or when it gives nullopt.
  WalkStop stop() const { return stop_; }
  bool more() const { return stop_ == WalkStop::kWalking; }
  // The entry the walk stopped at (kHeaderPastTrailer, kUnsoundPath, kDataPastTrailer), or the
  // entry count (kEndsElsewhere, kCountReached).
  int32_t stopped_at() const { return index_; }
  // For kUnsoundPath and kDataPastTrailer, the entry the walk stopped at, as read.
  const std::optional<EntryPlace>& refused() const { return refused_; }
  // Where the next header would lie: after the last entry walked (the payload start at first).
  uint64_t offset() const { return offset_; }

 private:
  void StopIfCounted();

  platform::File& file_;
  const int32_t count_;
  const uint64_t trailer_at_;
  uint64_t offset_;
  int32_t index_ = 0;
  WalkStop stop_ = WalkStop::kWalking;
  std::optional<EntryPlace> refused_;
};

}  // namespace payload

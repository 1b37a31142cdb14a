/*
 * Checks an entry's compressed stream in chunks, without holding it whole in memory. The first
 * pass inflates the stream from start to end and compares its size and CRC-32 with the expected
 * ones. Given a segment table, it also keeps a CRC-32 for each segment's share of the output. The
 * second pass runs only if the first succeeded: it inflates each segment separately and compares
 * it with that share, stopping at the first segment that fails.
 */
#include "tools/pack/stream_check.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "payload/crc32.h"
#include "payload/reader.h"

namespace pack {
namespace {

using payload::StreamCheck;

constexpr size_t kInChunk = size_t{1} << 20;   // compressed bytes read at a time
constexpr size_t kOutChunk = size_t{1} << 20;  // inflated bytes per inflate call at most

// The zlib state; released however the check ends.
class Inflater {
 public:
  // 15 expects a zlib header and check value, -15 raw deflate data without either. A failed start
  // shows in ready() and is not thrown.
  explicit Inflater(int window_bits) { ready_ = inflateInit2(&z_, window_bits) == Z_OK; }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (ready_) inflateEnd(&z_);
  }
  bool ready() const { return ready_; }
  z_stream& z() { return z_; }

 private:
  z_stream z_{};
  bool ready_ = false;
};

// Compressed bytes [from, from + count) of the file, handed out a chunk at a time.
class Source {
 public:
  // Moves the file's own position, which Feed then reads on from, so two Sources on one file
  // cannot be used in turns.
  Source(platform::File& file, uint64_t from, uint64_t count)
      : file_(file), left_(count), chunk_(new uint8_t[kInChunk]) {
    file_.Seek(from);
  }
  // All bytes have been read, though some may still wait in the z_stream; callers test avail_in as
  // well.
  bool done() const { return left_ == 0; }
  // Sets `z` to the next chunk when it has no input left.
  void Feed(z_stream& z) {
    // Input zlib has not consumed yet lies in chunk_, and reading now would overwrite it.
    if (z.avail_in != 0 || left_ == 0) return;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left_, kInChunk));
    payload::ReadExact(file_, chunk_.get(), n);
    left_ -= n;
    z.next_in = chunk_.get();
    z.avail_in = static_cast<uInt>(n);
  }

 private:
  platform::File& file_;
  uint64_t left_;
  std::unique_ptr<uint8_t[]> chunk_;
};

}  // namespace

EntryCheck CheckEntry(platform::File& file, uint64_t data_at, uint32_t compressed,
                      uint32_t uncompressed, uint32_t stored_crc,
                      const payload::SegmentTable* table) {
  EntryCheck result;
  // Even empty content has a zlib header and check value, so no bytes at all cannot be a stream.
  if (compressed == 0) {
    result.stream = StreamCheck::kEmpty;
    return result;
  }
  std::unique_ptr<uint8_t[]> out(new uint8_t[kOutChunk]);
  // The CRC-32 of each segment's part of the whole stream's output, for the segments' check.
  std::vector<uint32_t> part_crcs(table ? table->count() : 0, 0);
  uint32_t crc = 0;
  uint64_t written = 0;
  // Relies on `written` still being the offset of `p`, so the caller adds to it only afterwards.
  auto sink = [&](const uint8_t* p, size_t n) {
    crc = payload::Crc32(p, n, crc);
    // Splits the chunk at segment borders. With segments of 1000 bytes, 300 bytes at offset 900
    // give 100 to segment 0 and 200 to segment 1.
    for (uint64_t at = written; table && n > 0;) {
      const uint64_t k = at / table->segment_size;
      const size_t here = static_cast<size_t>(
          std::min<uint64_t>(n, (k + 1) * table->segment_size - at));
      part_crcs[k] = payload::Crc32(p, here, part_crcs[k]);
      p += here, n -= here, at += here;
    }
  };

  auto whole = [&]() -> StreamCheck {
    Inflater inflater(15);
    if (!inflater.ready()) return StreamCheck::kNoMemory;
    z_stream& z = inflater.z();
    Source source(file, data_at, compressed);
    for (;;) {
      source.Feed(z);
      z.next_out = out.get();
      z.avail_out = static_cast<uInt>(kOutChunk);
      const int r = inflate(&z, Z_NO_FLUSH);
      const size_t produced = kOutChunk - z.avail_out;
      // Capped at what is still expected, so surplus output is not hashed and cannot index past
      // part_crcs.
      const uint64_t take = std::min<uint64_t>(produced, uncompressed - written);
      if (take) sink(out.get(), static_cast<size_t>(take));
      written += take;
      if (r == Z_MEM_ERROR) return StreamCheck::kNoMemory;
      if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) return StreamCheck::kCorrupt;
      // Stops at the first surplus byte instead of inflating the rest of an overlong stream.
      if (produced > take) return StreamCheck::kLong;
      if (r == Z_OK) continue;
      if (r == Z_STREAM_END) {
        if (written < uncompressed) return StreamCheck::kShort;
        if (z.avail_in != 0 || !source.done()) return StreamCheck::kTrailingBytes;
        return StreamCheck::kOk;
      }
      // Z_BUF_ERROR: no progress; the input ran out before the stream's end.
      return z.avail_in == 0 && source.done() ? StreamCheck::kShort : StreamCheck::kCorrupt;
    }
  };
  result.stream = whole();
  if (result.stream == StreamCheck::kOk && crc != stored_crc)
    result.stream = StreamCheck::kCrcMismatch;
  if (!table || result.stream != StreamCheck::kOk) return result;

  for (uint32_t k = 0; k < table->count(); ++k) {
    const payload::Segment s = table->At(k, compressed, uncompressed);
    const bool last = k + 1 == table->count();
    const std::string name = "segment " + std::to_string(k);
    // A new inflater has an empty window, so a segment that refers back to earlier output fails
    // here, as it would when read alone.
    Inflater inflater(-15);
    if (!inflater.ready()) {
      result.segments = name + ": out of memory";
      return result;
    }
    z_stream& z = inflater.z();
    Source source(file, data_at + s.compressed_begin, s.compressed_end - s.compressed_begin);
    uint64_t got = 0;
    uint32_t part_crc = 0;
    int r;
    for (;;) {
      source.Feed(z);
      z.next_out = out.get();
      z.avail_out = static_cast<uInt>(kOutChunk);
      r = inflate(&z, Z_NO_FLUSH);
      const size_t produced = kOutChunk - z.avail_out;
      part_crc = payload::Crc32(out.get(), produced, part_crc);
      got += produced;
      if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
        result.segments = name + " does not inflate on its own";
        return result;
      }
      if (r == Z_STREAM_END) break;
      // All its bytes taken and all their output given: the segment ends here.
      if (source.done() && z.avail_in == 0 && z.avail_out != 0) break;
      // No further progress is possible; the checks below decide from what was produced.
      if (r == Z_BUF_ERROR) break;
    }
    // Only the last segment may hold the final deflate block; an earlier one would stop a reader
    // of the whole stream.
    if (r == Z_STREAM_END && !last) {
      result.segments = name + " ends the stream before the next segment";
      return result;
    }
    if (r == Z_STREAM_END && (z.avail_in != 0 || !source.done())) {
      result.segments = name + " ends before the stream's check value";
      return result;
    }
    if (last && r != Z_STREAM_END) {
      result.segments = name + ", the last, does not end the stream where the check value begins";
      return result;
    }
    if (got != s.uncompressed_size) {
      result.segments = name + " inflates to " + std::to_string(got) + " bytes, not " +
                        std::to_string(s.uncompressed_size);
      return result;
    }
    // Equal lengths do not prove equal bytes, so the CRC-32 is compared with the first pass's.
    if (part_crc != part_crcs[k]) {
      result.segments = name + " inflates to other bytes than the stream holds there";
      return result;
    }
  }
  return result;
}

}  // namespace pack

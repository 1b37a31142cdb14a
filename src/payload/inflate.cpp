#include "payload/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <new>

#include "payload/crc32.h"
#include "payload/reader.h"

namespace payload {
namespace {

// Bytes produced per inflate call at most when the caller gives no block: zlib copies the last
// 32 KiB of every call's output into its window, and each chunk is one write, so large chunks
// save both.
constexpr size_t kOutChunk = EntryScratch::kEntryScratchBytes;
constexpr size_t kInChunk = size_t{1} << 30;  // zlib counts input in uInt

// The zlib state; released however the run ends.
class Inflater {
 public:
  Inflater() = default;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (ready_) inflateEnd(&z_);
  }
  // Z_OK, or zlib's error (Z_MEM_ERROR when out of memory).
  int Init() {
    int r = inflateInit(&z_);
    ready_ = r == Z_OK;
    return r;
  }
  z_stream& z() { return z_; }

 private:
  z_stream z_{};
  bool ready_ = false;
};

// Compressed bytes held whole in memory, handed to zlib in pieces it can count.
class MemoryFeed {
 public:
  MemoryFeed(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // The next piece (none: 0 bytes).
  size_t Next(const uint8_t*& piece) {
    size_t n = std::min(size_ - fed_, kInChunk);
    piece = data_ + fed_;
    fed_ += n;
    return n;
  }
  bool more() const { return fed_ < size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t fed_ = 0;
};

// Compressed bytes read from a file in chunks of `capacity` bytes into `buffer`; `between` runs
// after each read. What a read throws passes.
class FileFeed {
 public:
  FileFeed(const StreamSource& source, uint8_t* buffer, size_t capacity,
           const std::function<void()>& between)
      : source_(source), buffer_(buffer), capacity_(capacity), between_(between) {}
  size_t Next(const uint8_t*& piece) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(capacity_, source_.size - fed_));
    if (n == 0) return 0;
    if (fed_ == 0) source_.file.Seek(source_.offset);
    ReadExact(source_.file, buffer_, n);
    fed_ += n;
    piece = buffer_;
    if (between_) between_();
    return n;
  }
  bool more() const { return fed_ < source_.size; }

 private:
  const StreamSource& source_;
  uint8_t* buffer_;
  size_t capacity_;
  const std::function<void()>& between_;
  uint64_t fed_ = 0;
};

// Inflates the stream that `feed` hands over and hands each produced chunk, cut at `limit` bytes
// in all, to `sink`. Lenient: asks zlib for no more than the bytes still missing and stops once
// `limit` bytes were handed over, as the installer does: whatever the stream holds after them is
// never decoded (nor read). Strict: goes on to the end of the stream and reports longer output or
// trailing compressed bytes. The chunks pass through `out` (`out_size` bytes); only what inflate
// produced is handed on.
template <class Feed, class Sink>
StreamCheck Run(Feed& feed, uint64_t limit, bool strict, uint8_t* out, size_t out_size,
                Sink&& sink) {
  Inflater inflater;
  int init = inflater.Init();
  if (init == Z_MEM_ERROR) return StreamCheck::kNoMemory;
  if (init != Z_OK) return StreamCheck::kCorrupt;
  z_stream& z = inflater.z();
  uint64_t written = 0;
  for (;;) {
    if (z.avail_in == 0 && feed.more()) {
      const uint8_t* piece = nullptr;
      size_t n = feed.Next(piece);
      z.next_in = const_cast<Bytef*>(piece);
      z.avail_in = static_cast<uInt>(n);
    }
    const size_t room =
        strict ? out_size : static_cast<size_t>(std::min<uint64_t>(out_size, limit - written));
    z.next_out = out;
    z.avail_out = static_cast<uInt>(room);
    int r = inflate(&z, Z_NO_FLUSH);
    size_t produced = room - z.avail_out;
    uint64_t take = std::min<uint64_t>(produced, limit - written);
    if (take) sink(out, static_cast<size_t>(take));
    written += take;
    // An error zlib reports in the call that produced the last bytes fails the entry: a wrong
    // Adler-32 when the stream ends right there and its check value is at hand.
    if (r == Z_MEM_ERROR) return StreamCheck::kNoMemory;
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) return StreamCheck::kCorrupt;
    if (!strict && written == limit) return StreamCheck::kOk;
    if (produced > take) return StreamCheck::kLong;
    if (r == Z_OK) continue;
    if (r == Z_STREAM_END) {
      if (written < limit) return StreamCheck::kShort;
      if (z.avail_in != 0 || feed.more()) return StreamCheck::kTrailingBytes;
      return StreamCheck::kOk;
    }
    // Z_BUF_ERROR: no progress, the input ran out before the stream's end.
    if (z.avail_in == 0 && !feed.more()) return StreamCheck::kShort;
    return StreamCheck::kCorrupt;
  }
}

// Writes the stream that `feed` hands over into a new `destination`, then checks it (see
// InflateEntryToFile). What `feed` or `between_chunks` throws reaches the caller, the file closed.
template <class Feed>
bool InflateFeedToFile(platform::FileSystem& files, Feed& feed, uint32_t uncompressed_size,
                       uint32_t stored_crc, const std::string& destination, EntryScratch& scratch,
                       const BetweenChunks& between_chunks) {
  bool failed = false;
  // What the feed or `between_chunks` throws is the caller's, not a failure of the stream or the
  // file: it passes on as it is.
  bool from_caller = false;
  auto caller = [&](auto&& step) {
    from_caller = true;
    auto result = step();
    from_caller = false;
    return result;
  };
  struct CallerFeed {
    Feed& feed;
    decltype(caller)& guard;
    size_t Next(const uint8_t*& piece) {
      return guard([&] { return feed.Next(piece); });
    }
    bool more() const { return feed.more(); }
  } guarded{feed, caller};
  try {
    std::unique_ptr<platform::File> file = files.Create(destination);
    if (uncompressed_size != 0) {
      StreamCheck result =
          Run(guarded, uncompressed_size, /*strict=*/false, scratch.data(),
              EntryScratch::kEntryScratchBytes, [&](const uint8_t* p, size_t n) {
                file->Write(p, n);
                if (between_chunks) caller([&] {
                    between_chunks();
                    return 0;
                  });
              });
      failed = result != StreamCheck::kOk;
    }
    // The file is closed here, before the check reads it back.
  } catch (const std::exception&) {  // cw::IoError from the file, std::bad_alloc, or the caller's
    if (from_caller) throw;
    failed = true;
  }
  if (failed) return false;
  return ComputeFileCRC32(files, destination, scratch.data(), EntryScratch::kEntryScratchBytes,
                          between_chunks) == stored_crc;
}

}  // namespace

bool InflateEntryToFile(platform::FileSystem& files, const uint8_t* compressed, size_t size,
                        uint32_t uncompressed_size, uint32_t stored_crc,
                        const std::string& destination, EntryScratch& scratch,
                        const BetweenChunks& between_chunks) {
  MemoryFeed feed(compressed, size);
  return InflateFeedToFile(files, feed, uncompressed_size, stored_crc, destination, scratch,
                           between_chunks);
}

bool InflateEntryToFile(platform::FileSystem& files, const StreamSource& source,
                        uint32_t uncompressed_size, uint32_t stored_crc,
                        const std::string& destination, EntryScratch& scratch,
                        const BetweenChunks& between_chunks) {
  FileFeed feed(source, scratch.input(), EntryScratch::kEntryInputBytes, between_chunks);
  return InflateFeedToFile(files, feed, uncompressed_size, stored_crc, destination, scratch,
                           between_chunks);
}

SegmentResult InflateSegment(const StreamSource& source, const Segment& segment, bool last,
                             EntryScratch& scratch, const WriteAt& write_at,
                             const BetweenChunks& between_chunks) {
  SegmentResult result;
  if (segment.compressed_begin == kZlibHeaderSize) {
    uint8_t header[kZlibHeaderSize];
    source.file.Seek(source.offset);
    ReadExact(source.file, header, sizeof header);
    const bool deflate = (header[0] & 0x0F) == 8 && (header[0] >> 4) <= 7;
    const bool checked = (header[0] * 256u + header[1]) % 31 == 0;
    const bool dictionary = (header[1] & 0x20) != 0;
    if (!deflate || !checked || dictionary) return result;
  }
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return result;
  struct End {
    z_stream& z;
    ~End() { inflateEnd(&z); }
  } end{z};

  uint8_t* const out = scratch.data();
  const uint64_t in_size = segment.compressed_end - segment.compressed_begin;
  uint64_t fed = 0;
  uint64_t written = 0;
  bool ended = false;  // the final block's end was reached
  for (;;) {
    if (z.avail_in == 0 && fed < in_size) {
      const size_t n = static_cast<size_t>(
          std::min<uint64_t>(EntryScratch::kEntryInputBytes, in_size - fed));
      source.file.Seek(source.offset + segment.compressed_begin + fed);
      ReadExact(source.file, scratch.input(), n);
      fed += n;
      z.next_in = scratch.input();
      z.avail_in = static_cast<uInt>(n);
      if (between_chunks) between_chunks();
    }
    // One byte more than is missing: a segment that yields more is caught in the act.
    const size_t room = static_cast<size_t>(
        std::min<uint64_t>(EntryScratch::kEntryScratchBytes, segment.uncompressed_size - written + 1));
    z.next_out = out;
    z.avail_out = static_cast<uInt>(room);
    const int r = inflate(&z, Z_NO_FLUSH);
    const size_t produced = room - z.avail_out;
    if (written + produced > segment.uncompressed_size) return result;
    if (produced) {
      write_at(segment.uncompressed_begin + written, out, produced);
      result.crc = Crc32(out, produced, result.crc);
      result.adler = static_cast<uint32_t>(adler32(result.adler, out, static_cast<uInt>(produced)));
      written += produced;
      if (between_chunks) between_chunks();
    }
    if (r == Z_STREAM_END) {
      ended = true;
      break;
    }
    if (r != Z_OK && r != Z_BUF_ERROR) return result;  // corrupt, or reaching back before it
    // No progress possible, or out of input with room left over: the segment gave all it holds.
    if (r == Z_BUF_ERROR || (z.avail_in == 0 && fed == in_size && z.avail_out != 0)) break;
  }
  if (written != segment.uncompressed_size) return result;
  if (last) {
    // The final block ends exactly at the segment's end.
    if (!ended || z.avail_in != 0 || fed != in_size) return result;
    uint8_t adler[kZlibTrailerSize];
    source.file.Seek(source.offset + segment.compressed_end);
    ReadExact(source.file, adler, sizeof adler);
    result.stored_adler = uint32_t{adler[0]} << 24 | uint32_t{adler[1]} << 16 |
                          uint32_t{adler[2]} << 8 | adler[3];
  } else {
    // Not final; at a block's end (128), byte-aligned (no bits left over).
    if (ended || (z.data_type & 64) || !(z.data_type & 128) || (z.data_type & 7) != 0)
      return result;
  }
  result.sound = true;
  return result;
}

const char* Describe(StreamCheck check) {
  switch (check) {
    case StreamCheck::kOk: return "correct";
    case StreamCheck::kEmpty: return "no compressed bytes";
    case StreamCheck::kCorrupt: return "corrupt zlib stream";
    case StreamCheck::kShort: return "stream ends before the uncompressed size";
    case StreamCheck::kLong: return "stream yields more than the uncompressed size";
    case StreamCheck::kTrailingBytes: return "compressed bytes continue after the stream's end";
    case StreamCheck::kCrcMismatch: return "CRC-32 mismatch";
    case StreamCheck::kNoMemory: return "out of memory";
  }
  return "unknown";
}

StreamCheck VerifyEntryStream(const uint8_t* compressed, size_t size, uint32_t uncompressed_size,
                              uint32_t stored_crc) {
  if (size == 0) return StreamCheck::kEmpty;
  uint32_t crc = 0;
  StreamCheck result;
  try {
    std::unique_ptr<uint8_t[]> out(new uint8_t[kOutChunk]);
    MemoryFeed feed(compressed, size);
    result = Run(feed, uncompressed_size, /*strict=*/true, out.get(), kOutChunk,
                 [&](const uint8_t* p, size_t n) { crc = Crc32(p, n, crc); });
  } catch (const std::bad_alloc&) {
    return StreamCheck::kNoMemory;
  }
  if (result == StreamCheck::kOk && crc != stored_crc) return StreamCheck::kCrcMismatch;
  return result;
}

}  // namespace payload

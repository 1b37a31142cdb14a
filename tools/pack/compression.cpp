#include "tools/pack/compression.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "payload/crc32.h"
#include "payload/segments.h"
#include "tools/pack/host_files.h"

namespace pack {
namespace {

constexpr size_t kReadChunk = 1 << 20;  // bytes read from a source at a time
constexpr size_t kOutChunk = 64 * 1024;  // bytes deflate writes per call at most

// Deflates what the source delivers, kReadChunk bytes at a time, into out.bytes with the flush
// `end_flush` after the last byte; counts the bytes read, with their CRC-32 and Adler-32. A whole
// entry reads to the end of the file; a segment reads exactly its bytes. The bytes written depend
// on the data and the level only: the same chunks, the same calls, however many jobs run.
class Deflation {
 public:
  Deflation(const ManifestEntry& entry, const std::string& manifest, Compressed& out)
      : entry_(entry), manifest_(manifest), out_(out) {}
  Deflation(const Deflation&) = delete;
  Deflation& operator=(const Deflation&) = delete;
  ~Deflation() {
    if (ready_) deflateEnd(&z_);
  }

  // False with out.error set when zlib has no memory for its state. `window_bits` 15: a zlib
  // stream; -15: raw deflate data.
  bool Init(int level, int window_bits, uint32_t expected) {
    if (deflateInit2(&z_, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return Fail("out of memory");
    ready_ = true;
    out_.bytes.reserve(deflateBound(&z_, expected));
    return true;
  }

  // Reads from `f` until `count` bytes are read (or, for a whole entry, to its end) and deflates
  // them, ending with `end_flush`. False with out.error set on a failure.
  bool Run(FILE* f, uint64_t count, bool to_end, int end_flush) {
    std::vector<uint8_t> in(kReadChunk);
    uint64_t total = 0;
    int flush;
    do {
      size_t want = to_end ? in.size() : static_cast<size_t>(std::min<uint64_t>(in.size(), count - total));
      size_t n = want ? std::fread(in.data(), 1, want, f) : 0;
      if (std::ferror(f)) return Fail("cannot read: " + Reason());
      total += n;
      if (total > UINT32_MAX) return Fail("file of 4 GiB or more");
      const bool end = to_end ? std::feof(f) != 0 : total == count;
      if (!to_end && !end && n < want) return Fail("it changed size while being read");
      out_.crc = payload::Crc32(in.data(), n, out_.crc);
      out_.adler = static_cast<uint32_t>(adler32(out_.adler, in.data(), static_cast<uInt>(n)));
      flush = end ? end_flush : Z_NO_FLUSH;
      z_.next_in = in.data();
      z_.avail_in = static_cast<uInt>(n);
      do {
        z_.next_out = buffer_;
        z_.avail_out = sizeof buffer_;
        deflate(&z_, flush);
        out_.bytes.insert(out_.bytes.end(), buffer_, buffer_ + (sizeof buffer_ - z_.avail_out));
      } while (z_.avail_out == 0);
    } while (flush == Z_NO_FLUSH);
    out_.size = static_cast<uint32_t>(total);
    return true;
  }

  bool Fail(const std::string& why) {
    out_.error = Where(entry_, manifest_) + ": " + why;
    out_.bytes = {};
    return false;
  }

 private:
  const ManifestEntry& entry_;
  const std::string& manifest_;
  Compressed& out_;
  z_stream z_{};
  bool ready_ = false;
  uint8_t buffer_[kOutChunk];
};

}  // namespace

uint32_t SegmentSize(uint64_t size) {
  if (size <= kSegmentedAbove) return 0;
  const uint64_t least = (size + payload::kMaxSegmentCount - 1) / payload::kMaxSegmentCount;
  const uint64_t units = (least + kSegmentUnit - 1) / kSegmentUnit;
  return static_cast<uint32_t>(std::max<uint64_t>(kSegmentedAbove, units * kSegmentUnit));
}

std::vector<Piece> PlanPieces(const std::vector<uint64_t>& sizes) {
  std::vector<Piece> pieces;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const uint32_t s = SegmentSize(sizes[i]);
    if (s == 0) {
      pieces.push_back({i, 0, 0, 0, static_cast<uint32_t>(sizes[i])});
      continue;
    }
    const uint32_t n = static_cast<uint32_t>((sizes[i] + s - 1) / s);
    for (uint32_t k = 0; k < n; ++k) {
      const uint64_t offset = uint64_t{k} * s;
      pieces.push_back({i, k, n, offset, static_cast<uint32_t>(std::min<uint64_t>(s, sizes[i] - offset))});
    }
  }
  return pieces;
}

void ZlibHeader(int level, uint8_t out[2]) {
  // As deflate writes it: deflate, 32 KiB window, the level's class, the check bits.
  const unsigned level_class = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (Z_DEFLATED + ((15 - 8) << 4)) << 8 | level_class << 6;
  header += 31 - header % 31;
  out[0] = static_cast<uint8_t>(header >> 8);
  out[1] = static_cast<uint8_t>(header);
}

Compressed CompressPiece(const ManifestEntry& entry, const Piece& piece, int level,
                         const std::string& manifest) {
  Compressed out;
  Deflation deflation(entry, manifest, out);
  std::string problem;
  FilePtr file = OpenRegularFile(entry.source, problem);
  if (!file) {
    deflation.Fail(problem);
    return out;
  }
  if (piece.segments == 0) {
    if (!deflation.Init(level, 15, piece.size) || !deflation.Run(file.get(), 0, true, Z_FINISH))
      return out;
    if (out.size != piece.size) deflation.Fail("it changed size while being read");
    return out;
  }
  if (!SeekFile(file.get(), piece.offset)) {
    deflation.Fail("cannot read: " + Reason());
    return out;
  }
  if (!deflation.Init(level, -15, piece.size) ||
      !deflation.Run(file.get(), piece.size, false, piece.last() ? Z_FINISH : Z_SYNC_FLUSH))
    return out;
  if (piece.last() && std::fgetc(file.get()) != EOF) deflation.Fail("it changed size while being read");
  return out;
}

Pipeline::Pipeline(const std::vector<ManifestEntry>& entries, const std::vector<Piece>& pieces,
                   int level, int jobs, const std::string& manifest)
    : entries_(entries), pieces_(pieces), level_(level), manifest_(manifest),
      results_(pieces.size()), done_(pieces.size(), false),
      window_(static_cast<size_t>(jobs) * 4) {
  for (int i = 0; i < jobs; ++i) threads_.emplace_back([this] { Work(); });
}

Pipeline::~Pipeline() {
  {
    std::lock_guard<Mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (Thread& t : threads_) t.join();
}

Compressed Pipeline::Take(size_t i) {
  std::unique_lock<Mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_[i]; });
  Compressed result = std::move(results_[i]);
  in_flight_ -= pieces_[i].size;
  next_write_ = i + 1;
  changed_.notify_all();
  return result;
}

bool Pipeline::Admissible(size_t i) const {
  return i == next_write_ ||
         (i - next_write_ < window_ && in_flight_ + pieces_[i].size <= kInFlightBudget);
}

void Pipeline::Work() {
  for (;;) {
    size_t i;
    {
      std::unique_lock<Mutex> lock(mutex_);
      changed_.wait(lock, [&] {
        return stop_ || next_take_ >= pieces_.size() || Admissible(next_take_);
      });
      if (stop_ || next_take_ >= pieces_.size()) return;
      i = next_take_++;
      in_flight_ += pieces_[i].size;
    }
    const Piece& piece = pieces_[i];
    Compressed result;
    try {
      result = CompressPiece(entries_[piece.entry], piece, level_, manifest_);
    } catch (const std::bad_alloc&) {
      result = {};
      result.error = Where(entries_[piece.entry], manifest_) + ": out of memory";
    }
    {
      std::lock_guard<Mutex> lock(mutex_);
      results_[i] = std::move(result);
      done_[i] = true;
    }
    changed_.notify_all();
  }
}

}  // namespace pack

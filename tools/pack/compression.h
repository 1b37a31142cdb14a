// Compressing the product's files: one zlib stream per manifest entry, with its size and CRC-32.
// An entry up to kSegmentedAbove bytes is one piece of work, compressed whole; a larger one is cut
// into segments of a size fixed by its own size alone (never by the number of jobs), each deflated
// on its own, so that the installer can inflate them on several cores and one big entry keeps every
// job busy here. Workers compress pieces in order; the caller takes them in order, within a memory
// budget, so that no source is ever held whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/manifest.h"
#include "tools/pack/threads.h"

namespace pack {

constexpr uint64_t kSegmentedAbove = uint64_t{4} << 20;  // bytes; larger entries are segmented
constexpr uint32_t kSegmentUnit = uint32_t{1} << 20;     // segment sizes are multiples of this

// The segment size for a source of `size` bytes: 0 for one written whole (up to kSegmentedAbove),
// else the larger of 4 MiB and the smallest multiple of kSegmentUnit giving at most 63 segments.
uint32_t SegmentSize(uint64_t size);

// One piece of work: a whole entry, or one segment of a segmented entry.
struct Piece {
  size_t entry = 0;       // index in the manifest's entries
  uint32_t segment = 0;   // 0 .. segments - 1
  uint32_t segments = 0;  // 0: the entry whole, one complete zlib stream
  uint64_t offset = 0;    // first source byte, from the start of the file
  uint32_t size = 0;      // source bytes
  bool last() const { return segment + 1 >= segments; }
};

// The pieces of entries of `sizes` bytes (each below 4 GiB), in the order they are written.
std::vector<Piece> PlanPieces(const std::vector<uint64_t>& sizes);

struct Compressed {
  std::string error;  // empty on success; else the one line to report
  // A whole entry: its zlib stream. A segment: raw deflate data ending on a byte boundary (a sync
  // flush), or with the final block for the last one.
  std::vector<uint8_t> bytes;
  uint32_t size = 0;   // source bytes read
  uint32_t crc = 0;    // CRC-32 of them
  uint32_t adler = 1;  // Adler-32 of them (segments)
};

// Reads `piece` of `entry`'s source and compresses it at zlib `level` (0-9); `manifest` names the
// manifest in messages. Never throws for the file: a read failure, a source that changed size
// since it was measured or a zlib failure is told in `error`. Throws std::bad_alloc.
Compressed CompressPiece(const ManifestEntry& entry, const Piece& piece, int level,
                         const std::string& manifest);

// The two bytes that open a zlib stream deflated at `level` (0-9), as zlib writes them.
void ZlibHeader(int level, uint8_t out[2]);

// Workers take pieces in order and compress them; the caller takes the results in order. A piece
// is started only while fewer than `window` pieces and kInFlightBudget source bytes are between
// the one being written and it (the next piece to write always starts), so memory stays bounded
// whatever the sources' sizes. `pieces`, `entries` and `manifest` must outlive the pipeline.
class Pipeline {
 public:
  static constexpr uint64_t kInFlightBudget = uint64_t{128} << 20;  // source bytes at once

  Pipeline(const std::vector<ManifestEntry>& entries, const std::vector<Piece>& pieces, int level,
           int jobs, const std::string& manifest);
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;
  // Stops the workers once the pieces they hold are done.
  ~Pipeline();

  // Waits for piece `i` (called for 0, 1, 2, ... in turn) and hands over its result.
  Compressed Take(size_t i);

 private:
  bool Admissible(size_t i) const;
  void Work();

  const std::vector<ManifestEntry>& entries_;
  const std::vector<Piece>& pieces_;
  int level_;
  const std::string& manifest_;
  std::vector<Compressed> results_;
  std::vector<bool> done_;
  size_t window_;
  size_t next_take_ = 0, next_write_ = 0;
  uint64_t in_flight_ = 0;
  bool stop_ = false;
  Mutex mutex_;
  Condition changed_;
  std::vector<Thread> threads_;
};

}  // namespace pack

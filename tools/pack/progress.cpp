/*
 * Redraws a single line on stderr as a build advances, and ends it with a newline on destruction.
 */
#include "tools/pack/progress.h"

#include <cstdio>

namespace pack {

void Progress::Update(size_t done_files, uint64_t done_bytes) {
  if (!on_) return;
  auto now = std::chrono::steady_clock::now();
  if (done_files != files_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  // A total of zero bytes shows 100% instead of dividing by zero.
  std::fprintf(stderr, "\rpacking: %3d%%  %zu/%zu files  %.1f/%.1f MB",
               total_ ? static_cast<int>(done_bytes * 100 / total_) : 100, done_files, files_,
               done_bytes / 1e6, total_ / 1e6);
  std::fflush(stderr);
}

Progress::~Progress() {
  if (on_) std::fprintf(stderr, "\n");
}

}  // namespace pack

// The progress line of a build on a terminal: percentage, files and megabytes, at most every
// 100 ms and once at the end.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace pack {

class Progress {
 public:
  // Prints nothing unless `on`. `total` in bytes over `files` files.
  Progress(bool on, uint64_t total, size_t files) : on_(on), total_(total), files_(files) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Ends the line.
  ~Progress();

  void Update(size_t done_files, uint64_t done_bytes);

 private:
  bool on_;
  uint64_t total_;
  size_t files_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace pack

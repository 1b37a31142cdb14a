// The installer under construction: a temporary file beside the final one, renamed to it only at
// the end, and removed on any failure and on an interrupt (SIGINT and SIGTERM; on Windows Ctrl+C,
// Ctrl+Break and closing the console). temporary_output_posix.cpp and _win32.cpp implement it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/pack/host_files.h"

namespace pack {

class TemporaryOutput {
 public:
  // Creates the temporary file in `out`'s folder and arranges that an interrupt removes it. Throws PackError when `out` is a folder or the file cannot be created.
  explicit TemporaryOutput(const std::string& out);
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;
  // Removes the temporary file unless committed.
  ~TemporaryOutput();

  // Appends `size` bytes. Throws PackError on a write failure.
  void Write(const void* data, size_t size);
  uint64_t written() const { return written_; }  // bytes
  // Overwrites `size` bytes at `offset` (which with them must lie within what was written), e.g. a
  // header whose fields are known only after its data; the next Write appends again. Throws
  // PackError on a failure.
  void WriteAt(uint64_t offset, const void* data, size_t size);

  // Flushes the file to disk, closes it and renames it to the output's name. Throws PackError on
  // failure; the temporary file is then removed by the destructor.
  void Commit();

 private:
  void Discard();

  std::string out_, path_;
  FilePtr file_;
  uint64_t written_ = 0;
};

}  // namespace pack

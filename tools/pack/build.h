// Building an installer: the stub, one entry per manifest line, the trailer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/pack/manifest.h"

namespace pack {

struct BuildOptions {
  std::string stub;      // host path of the installer program as built
  std::string manifest;  // host path of the manifest
  std::string out;       // host path of the installer to write
  int level = 6;         // zlib level 0-9
  int jobs = 0;          // compression threads; 0: one per core
  bool progress = false; // a progress line on stderr
};

struct BuildSummary {
  uint32_t payload_start = 0;   // bytes
  size_t entries = 0;
  uint64_t uncompressed = 0;    // bytes of all files
  uint64_t installer_size = 0;  // bytes
};

// Writes stub + entries + trailer to a temporary file in the output's folder and renames it to
// `out` at the end; the bytes depend only on the inputs and the level, never on `jobs`. A source
// above kSegmentedAbove becomes a segmented entry (compression.h), its header written last, once
// its stream's sizes and table are known; no source is held whole, whatever its size. Throws
// PackError (nothing left at `out`'s temporary name, `out` untouched) for a bad manifest, a
// missing or unreadable stub or source, a stub or source that is not a regular file (a FIFO, a
// device), a source of 4 GiB or more or one that changes size while it is read, a stub without
// PE headers or shorter than they say, a stub that already carries a payload or a certificate
// table (a signature: the installer is signed after packing, since a payload after the table
// voids it), an installer that would reach 2 GiB, or a write failure.
BuildSummary Build(const BuildOptions& options);

}  // namespace pack

// The uninstaller the installer leaves behind is its own program image: the bytes of its file up
// to where the image ends by its own PE headers, started later under the uninstaller's name. A
// signed installer's certificate table lies after the payload and is not copied, so the copy's PE
// header must not point at it.
#pragma once

#include <cstdint>
#include <string>

#include "install/due_removals.h"
#include "install/failures.h"
#include "install/record.h"
#include "payload/reader.h"
#include "platform/platform.h"

namespace install {

// The PE checksum of `image` as the linker and the system's image checker compute it (16-bit
// words summed with their carries folded, plus the size), the 4 bytes at `checksum_at` counted
// as zero.
uint32_t PeChecksum(const std::string& image, size_t checksum_at);

// Makes `image` (a program image without its payload) stand alone: when its security directory
// names a certificate table (which lies after the payload, not copied), the directory is cleared
// and a checksum that was set is computed anew. An image without PE headers (payload::ReadPeLayout)
// stays as it is. Never throws.
void StandAloneImage(std::string& image);

// Writes the uninstaller to `path`: the first `image_end` bytes of `own_file` (its program image),
// made to stand alone. Throws cw::IoError (then `path` may be half written).
void WriteUninstaller(platform::FileSystem& files, const std::string& own_file,
                      uint64_t image_end, const std::string& path);

// Leaves the uninstaller and the record once the uninstall entry is written, or when the
// installation must stop half-way: the uninstaller from the installer's own file (its program
// image, as `place` tells where it ends); the record, written ahead as the installation went
// (with what an earlier installation's record holds), gets the settings file and is sealed. A
// removal of the uninstaller due at the next start is cancelled first (`due`). Either that cannot
// be written is added to `failures.files`. Never throws.
void LeaveUninstaller(platform::Platform& platform, const payload::PayloadPlace& place,
                      Journal& record, DueRemovals& due, Failures& failures);

}  // namespace install

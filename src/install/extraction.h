// The extraction run: progress page, the two product subfolders, then every payload entry read
// from the installer's own file, put at its destination and checked.
#pragma once

#include <cstddef>
#include <string>

#include "install/context.h"
#include "install/destination.h"
#include "install/failures.h"
#include "platform/platform.h"

namespace install {

// Compressed bytes are read in chunks of this size straight into the entry's buffer...
inline constexpr size_t kReadChunkBytes = 256 * 1024;
// ...and pending messages are handled whenever this much time has passed since the last time,
// looked at after every such read and, inside an entry, after every chunk inflated (1 MiB) and
// every check read: a chunk takes a few milliseconds, so the window answers within 25 ms.
inline constexpr int kPumpIntervalMs = 20;

// Runs from the page switch to "Finished". An entry that cannot be read, written or verified
// ends that entry only and is named in `failures.files` by its destination, as is one whose
// destination is the installer's own file (SamePath), which is never written; from an entry whose
// header cannot be read, or whose stored path breaks the stored-path rule, on, the entries are
// named in `failures.unread_first/last` and nothing more is written. No entry is read past the
// start of the trailer; when the last counted entry does not end there, `failures.damaged_after`
// is the entry count. Throws
// cw::Error (cw::IoError) when the installer file cannot be opened, sized or positioned at the
// payload start; the file is closed and the status line is not set to "Finished".
void RunExtraction(Context& context, Failures& failures);

}  // namespace install

// The extraction run: progress page, the two product subfolders, then every payload entry read
// from the installer's own file, put at its destination and checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "install/context.h"
#include "install/destination.h"
#include "install/failures.h"
#include "payload/inflate.h"
#include "platform/platform.h"

namespace install {

// Compressed bytes are read in chunks of this size, each inflated before the next is read...
inline constexpr size_t kReadChunkBytes = payload::EntryScratch::kEntryInputBytes;
// ...and pending messages are handled whenever this much time has passed since the last time,
// looked at after every such read and, inside an entry, after every chunk inflated (1 MiB) and
// every check read: a chunk takes a few milliseconds, so the window answers within 25 ms.
inline constexpr int kPumpIntervalMs = 20;
// With worker threads, the window's thread waits for them this long at a time between messages.
inline constexpr int kWaitSliceMs = 10;

// Runs from the page switch to "Finished". The window's thread walks the entries in order and
// decides where each goes; with the platform's workers, they inflate, write and read back the
// entries meanwhile (a segmented entry's segments each on its own), while this thread handles
// messages; results are taken in entry order, so the bar, the failure report and the record are
// the same whoever finishes first, and two entries for one file land in entry order. Each entry
// holds at most a chunk of its compressed bytes and of its inflated bytes in memory at a time.
// An entry that cannot be read, written or verified, or whose segment table does not match its
// stream (nothing is written from an unsound table), ends that entry only and is named in
// `failures.files` by its destination, as is one whose destination is the installer's own file
// (SamePath), which is never written; from an entry whose header cannot be read, or whose
// stored path breaks the stored-path rule, on, the entries are named in
// `failures.unread_first/last` and nothing more is written. No entry is read past the start of
// the trailer; when the last counted entry does not end there, `failures.damaged_after` is the
// entry count. Throws cw::Error (cw::IoError) when the installer file cannot be opened, sized or
// positioned at the payload start; the file is closed and the status line is not set to
// "Finished".
// With the platform's helpers (and a payload of kHelpedEntriesFrom entries or more), whole
// entries are written by the helper processes, the segments and the checks of segmented ones
// still on the workers; an entry whose helper ended before it answered is written here instead.
void RunExtraction(Context& context, Failures& failures);

// Payloads with fewer entries are written without helpers: starting them costs about what they
// save at 1,000 small files under Wine (300 took 0.1 s longer, 2,000 on 8 workers 0.13 s less).
inline constexpr int32_t kHelpedEntriesFrom = 1000;

// The work of a helper process: writes whole entries of the installer file `module` (opened with
// the first request and kept) as the extraction's own jobs write them.
class HandedEntryWriter {
 public:
  HandedEntryWriter(platform::FileSystem& files, std::string module);
  ~HandedEntryWriter();
  HandedEntryWriter(const HandedEntryWriter&) = delete;
  HandedEntryWriter& operator=(const HandedEntryWriter&) = delete;
  // Never throws.
  platform::HelperOutcome Write(const platform::HelperRequest& request);

 private:
  struct Tools;
  platform::FileSystem& files_;
  std::string module_;
  std::unique_ptr<Tools> tools_;
};

}  // namespace install

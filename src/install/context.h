// What one installation run is given: the system, the wizard's view, the payload's place in the
// installer file, and where to report at the end.
#pragma once

#include <cstdint>
#include <functional>

#include "install/failures.h"
#include "install/due_removals.h"
#include "install/record.h"
#include "install/wizard_view.h"
#include "platform/platform.h"

namespace install {

struct Context {
  platform::Platform& platform;
  WizardView& view;
  int32_t entry_count;     // from the payload trailer; 0 or less: no entries
  uint32_t payload_start;  // offset of the first entry header in the installer file, bytes
  // Called at the very end, after the companion programs were started: the wizard tells the user
  // about `failures` (when any), shows the completion dialog and closes the main window.
  std::function<void(const Failures& failures)> finish;
  // Where the trailer begins in the installer file (bytes), as start-up found it: a signed
  // installer's lies before its certificate table. Entries end there, or kTrailerSize bytes
  // before the end of the file when that is sooner.
  uint64_t trailer_at = UINT64_MAX;
  // Where the files this installation creates are noted for the uninstaller (the folders it
  // makes are noted by the recording file system in `platform`); nullptr: nowhere.
  Record* record = nullptr;
  // Removals due at the next start that the installation cancels before it writes a file or
  // uses a folder; nullptr: none are looked at.
  DueRemovals* due = nullptr;
};

}  // namespace install

// What one installation run is given: the system, the wizard's view, the payload's place in the
// installer file, and where to report at the end.
#pragma once

#include <cstdint>
#include <functional>

#include "install/due_removals.h"
#include "install/failures.h"
#include "install/paths.h"
#include "install/record.h"
#include "install/wizard_view.h"
#include "payload/reader.h"
#include "platform/platform.h"

namespace install {

struct Context {
  platform::Platform& platform;
  WizardView& view;
  // Where the payload lies in the installer file, as start-up found it (a signed installer's
  // trailer lies before its certificate table): the entries, and the program image that the
  // uninstaller is made of.
  payload::PayloadPlace place;
  // Called at the very end, after the companion programs were started: the wizard tells the user
  // about `failures` (when any), shows the completion dialog and closes the main window.
  std::function<void(const Failures& failures)> finish;
  // Where the files this installation creates are noted for the uninstaller (the folders it
  // makes are noted by the recording file system in `platform`); nullptr: nowhere.
  Journal* record = nullptr;
  // Removals due at the next start that the installation cancels before it writes a file or
  // uses a folder; nullptr: none are looked at.
  DueRemovals* due = nullptr;
  // The folders MakeFolder has seen there or made in this run: each is looked at once, however
  // many entries go into it. By their spelling: a name in other letter case is looked at once
  // more (it is the same folder on Windows, and need not be elsewhere).
  PathSet folders_known{/*fold_case=*/false};
  // The folders among them that this run created itself, empty: what is in one was written by
  // this run.
  PathSet folders_made{/*fold_case=*/false};
};

}  // namespace install

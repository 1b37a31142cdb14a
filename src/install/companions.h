// The end of an installation, complete or stopped half-way: the Run-key marker goes and companion
// programs are started from the system folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "install/failures.h"
#include "install/wizard_view.h"
#include "platform/platform.h"

namespace install {

// Deletes the "Wait" marker, then for each companion program in profile order that is not
// running, asks the shell to open system folder + "\" + name, owned by the view's owner window,
// and handles pending messages (a start takes the shell some 25 ms). A start that fails is passed
// over. One of the `ended` companion programs (those the installation ended) that runs again
// was started anew by another program, not from the system folder: it is not started and goes
// into `failures.programs`. Never throws by itself; exceptions of `view.HandlePendingMessages`
// pass.
void CloseInstallation(platform::Platform& platform, WizardView& view,
                       const std::vector<std::string>& ended, Failures& failures);

// For an installation that stops half-way: deletes the "Wait" marker, then starts again each of
// the `ended` companion programs (those the installation ended) that is not running, as
// CloseInstallation starts them. Programs that were not running before stay stopped. Never
// throws by itself.
void AbandonInstallation(platform::Platform& platform, uintptr_t owner_window,
                         const std::vector<std::string>& ended);

}  // namespace install

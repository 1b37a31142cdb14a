// The end of an installation: the Run-key marker goes and the companion programs that do not run
// are started from the system folder.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace install {

// Deletes the "Wait" marker, then for each companion program in profile order that is not
// running, asks the shell to open system folder + "\" + name, owned by `owner_window`. A start
// that fails is passed over. Never throws by itself.
void CloseInstallation(platform::Platform& platform, uintptr_t owner_window);

}  // namespace install

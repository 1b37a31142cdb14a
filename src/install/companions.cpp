#include "install/companions.h"

#include "install/processes.h"
#include "install/runkey.h"
#include "profile/profile.h"

namespace install {

void CloseInstallation(platform::Platform& platform, uintptr_t owner_window) {
  SetRunKeyValue(platform.registry, profile::kRunKeyMarker, "", RunKeyMode::kDelete);
  for (const char* companion : profile::kCompanionPrograms) {
    if (IsProcessRunning(platform.processes, companion)) continue;
    platform.shell.Open(owner_window, platform.system.SystemFolder() + "\\" + companion);
  }
}

}  // namespace install

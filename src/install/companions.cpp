#include "install/companions.h"

#include "install/processes.h"
#include "install/runkey.h"
#include "profile/profile.h"

namespace install {

namespace {

void StartUnlessRunning(platform::Platform& platform, uintptr_t owner_window,
                        const std::string& companion) {
  if (IsProcessRunning(platform.processes, companion)) return;
  platform.shell.Open(owner_window, platform.system.SystemFolder() + "\\" + companion);
}

}  // namespace

void CloseInstallation(platform::Platform& platform, uintptr_t owner_window) {
  SetRunKeyValue(platform.registry, profile::kRunKeyMarker, "", RunKeyMode::kDelete);
  for (const char* companion : profile::kCompanionPrograms)
    StartUnlessRunning(platform, owner_window, companion);
}

void AbandonInstallation(platform::Platform& platform, uintptr_t owner_window,
                         const std::vector<std::string>& ended) {
  SetRunKeyValue(platform.registry, profile::kRunKeyMarker, "", RunKeyMode::kDelete);
  for (const std::string& companion : ended) StartUnlessRunning(platform, owner_window, companion);
}

}  // namespace install

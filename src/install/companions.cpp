/*
 * Ends an installation run, finished or abandoned, by removing the Run-key marker before companion
 * programs are started. Both ways go through StartUnlessRunning, whose answer tells
 * CloseInstallation whether to pump messages or to look for a program that came back by itself.
 */
#include "install/companions.h"

#include <algorithm>

#include "install/processes.h"
#include "install/runkey.h"
#include "profile/profile.h"

namespace install {

namespace {

// True when the program was not running and the shell was asked to start it.
bool StartUnlessRunning(platform::Platform& platform, uintptr_t owner_window,
                        const std::string& companion) {
  if (IsProcessRunning(platform.processes, companion)) return false;
  platform.shell.Open(owner_window, platform.system.SystemFolder() + "\\" + companion);
  return true;
}

}  // namespace

void CloseInstallation(platform::Platform& platform, WizardView& view,
                       const std::vector<std::string>& ended, Failures& failures) {
  SetRunKeyValue(platform.registry, profile::kRunKeyMarker, "", RunKeyMode::kDelete);
  for (const char* companion : profile::kCompanionPrograms) {
    // With `ended` holding only B, and A and B both running, A is passed over and B goes into
    // `failures`; the name must match exactly, case included.
    if (StartUnlessRunning(platform, view.OwnerWindow(), companion)) {
      view.HandlePendingMessages();
    } else if (std::find(ended.begin(), ended.end(), companion) != ended.end()) {
      failures.programs.push_back(companion);  // running again, and not the installed one
    }
  }
}

void AbandonInstallation(platform::Platform& platform, uintptr_t owner_window,
                         const std::vector<std::string>& ended) {
  SetRunKeyValue(platform.registry, profile::kRunKeyMarker, "", RunKeyMode::kDelete);
  for (const std::string& companion : ended) StartUnlessRunning(platform, owner_window, companion);
}

}  // namespace install

#include "install/processes.h"

#include "install/paths.h"
#include "payload/layout.h"
#include "profile/profile.h"

namespace install {

bool ProcessNameMatches(const std::string& exe_field, const std::string& name) {
  return SamePath(payload::FileNamePart(exe_field), name);
}

bool IsProcessRunning(platform::Processes& processes, const std::string& name) {
  auto snapshot = processes.Snapshot();
  if (!snapshot) return false;
  for (const platform::ProcessEntry& p : *snapshot) {
    if (ProcessNameMatches(p.exe_file, name)) return true;
  }
  return false;
}

void EndProcessesByName(platform::Processes& processes, const std::string& name) {
  auto snapshot = processes.Snapshot();
  if (!snapshot) return;
  for (const platform::ProcessEntry& p : *snapshot) {
    if (ProcessNameMatches(p.exe_file, name)) processes.Terminate(p.id);
  }
}

StoppedPrograms StopProductPrograms(platform::Processes& processes, platform::Clock& clock,
                                    MessagePump& view) {
  EndProcessesByName(processes, profile::kMainProgram);
  StoppedPrograms result;
  for (const char* companion : profile::kCompanionPrograms) {
    // The first new look comes at once after ending (most programs are gone by then); later
    // attempts wait a little, keep the window answering, and stop at the bound.
    int64_t start = clock.TickMs();
    bool first = true, gone = true;
    while (IsProcessRunning(processes, companion)) {
      if (!first) {
        if (clock.TickMs() - start >= kCompanionStopBoundMs) {
          gone = false;
          break;
        }
        view.HandlePendingMessages();
        clock.Sleep(kCompanionRetryPauseMs);
      }
      first = false;
      EndProcessesByName(processes, companion);
    }
    if (!gone) {
      result.still_running.push_back(companion);
    } else if (!first) {
      result.ended.push_back(companion);
    }
  }
  return result;
}

}  // namespace install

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
    // attempts wait a little, keep the window answering, and stop at the bound. Gone counts
    // only once kCompanionGoneLooks more looks, a pause apart, still find none: another program
    // may start it again as soon as it has ended.
    const int64_t start = clock.TickMs();
    bool ended_one = false;
    int absent = 0;  // looks in a row that found none since it was last ended
    for (;;) {
      if (!IsProcessRunning(processes, companion)) {
        if (!ended_one) break;  // was not running
        if (absent++ == kCompanionGoneLooks) {
          result.ended.push_back(companion);
          break;
        }
        view.HandlePendingMessages();
        clock.Sleep(kCompanionRetryPauseMs);
        continue;
      }
      if (ended_one && clock.TickMs() - start >= kCompanionStopBoundMs) {
        result.still_running.push_back(companion);
        break;
      }
      // Still there right after being ended: a pause first. Back after a pause: at once.
      if (ended_one && absent == 0) {
        view.HandlePendingMessages();
        clock.Sleep(kCompanionRetryPauseMs);
      }
      absent = 0;
      EndProcessesByName(processes, companion);
      ended_one = true;
    }
  }
  return result;
}

}  // namespace install

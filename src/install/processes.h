// Finding and ending the product's running programs by executable file name.
#pragma once

#include <string>
#include <vector>

#include "install/wizard_view.h"
#include "platform/platform.h"

namespace install {

// Whether the file-name part of `exe_field` (as payload::FileNamePart finds it) is `name`,
// ignoring case for a-z/A-Z only: accented and other letters must be equal byte for byte.
bool ProcessNameMatches(const std::string& exe_field, const std::string& name);

// Whether a process named `name` shows in a fresh snapshot; false when none can be taken.
bool IsProcessRunning(platform::Processes& processes, const std::string& name);

// Asks every process named `name` in a fresh snapshot to end; one that will not is passed over.
// No snapshot: nothing is ended.
void EndProcessesByName(platform::Processes& processes, const std::string& name);

// How long one companion program is given to go.
inline constexpr int kCompanionStopBoundMs = 3000;
// Pause between two attempts on the same companion program; messages are handled before it.
inline constexpr int kCompanionRetryPauseMs = 50;
// Looks, a pause apart, that must find an ended companion program still gone before it counts as
// ended: another program may start it again as soon as it has ended.
inline constexpr int kCompanionGoneLooks = 2;

// What stopping the product's programs did to the companion programs, each list in profile order.
struct StoppedPrograms {
  std::vector<std::string> ended;          // were running and are gone now
  std::vector<std::string> still_running;  // could not be ended within the bound
};

// Stops the product's programs: the main program once, then each companion program in profile
// order, ended and looked for again until it stays gone (kCompanionGoneLooks looks) or
// kCompanionStopBoundMs have passed on `clock` (then it is still running). The installation goes on whatever the result. Never throws by itself; exceptions of
// `view.HandlePendingMessages` pass.
StoppedPrograms StopProductPrograms(platform::Processes& processes, platform::Clock& clock,
                                    MessagePump& view);

}  // namespace install

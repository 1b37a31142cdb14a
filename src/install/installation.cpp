#include "install/installation.h"

#include "install/companions.h"
#include "install/due_removals.h"
#include "install/extraction.h"
#include "install/failures.h"
#include "install/integration.h"
#include "install/processes.h"
#include "install/recording.h"
#include "install/runkey.h"
#include "install/uninstaller_image.h"
#include "profile/profile.h"

namespace install {
namespace {

// Messages are handled while the programs are stopped, when the folder page and its Next button
// are still there: a second click must not start a second installation inside the first.
bool g_running = false;

class RunningFlag {
 public:
  RunningFlag() { g_running = true; }
  ~RunningFlag() { g_running = false; }
};

}  // namespace

void RunInstallation(Context& context) {
  if (g_running) return;
  RunningFlag running;
  platform::Platform& p = context.platform;

  // The folder page's checks ran just before, unanswered (some 30 ms under Wine, the shell
  // naming each known folder): the window answers before each of the start's steps.
  context.view.HandlePendingMessages();
  SetRunKeyValue(p.registry, profile::kRunKeyMarker, "", RunKeyMode::kWrite);
  const StoppedPrograms stopped = StopProductPrograms(p.processes, p.clock, context.view);
  context.view.HandlePendingMessages();

  // What the extraction and the integration make goes into the record on the way, each item
  // before it is made, so that a run cut off anywhere leaves a record of all it made.
  Journal record;
  RecordingPlatform recording(p, record);
  const std::string windows = p.system.WindowsFolder();
  std::vector<std::string> own_folders{context.view.InstallFolder()};
  if (std::optional<std::string> programs =
          p.shell.SpecialFolderPath(platform::SpecialFolder::kPrograms)) {
    own_folders.push_back(*programs + "\\" + profile::kProgramsFolderLevel1);
  }
  // The window answers between the start's slower steps too: the shell names the Programs menu
  // in some 20 ms under Wine, and opening the record writes its first line through to the disk.
  context.view.HandlePendingMessages();
  const std::string default_folder = profile::kDefaultInstallFolder;
  DueRemovals due(p.files, &record, std::move(own_folders),
                  {default_folder.substr(0, default_folder.find_last_of('\\'))});
  due.Keep(RecordPath(windows), KeptAs::kListedElsewhere);
  try {
    record.Open(p.files, p.clock, RecordPath(windows));
  } catch (const std::exception&) {
    // Kept in memory, and written whole at the end.
  }
  context.view.HandlePendingMessages();
  Context recorded{recording.view, context.view, context.place, /*finish=*/{}, &record, &due};
  Failures failures;
  failures.programs = stopped.still_running;
  try {
    RunExtraction(recorded, failures);
    RunDesktopIntegration(recorded, failures);
  } catch (...) {
    // What was made so far stays, so the way to remove it stays too.
    LeaveUninstaller(p, context.place, record, due, failures);
    AbandonInstallation(p, context.view.OwnerWindow(), stopped.ended);
    throw;
  }
  LeaveUninstaller(p, context.place, record, due, failures);
  CloseInstallation(p, context.view, stopped.ended, failures);
  if (context.finish) context.finish(failures);
}

}  // namespace install

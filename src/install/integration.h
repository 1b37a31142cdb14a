// Desktop integration: Programs-menu folder, shortcuts, settings file and uninstall entry, with the
// second progress bar counting the steps (0 to 7).
#pragma once

#include <string>

#include "install/context.h"
#include "install/failures.h"
#include "install/wizard_view.h"
#include "platform/platform.h"

namespace install {

// Handles the window's pending messages, at least once, until more than `ms` milliseconds of
// `clock`'s steady tick have passed since the call (a change of the local date and time neither
// stretches nor cuts it). Needs a clock that moves; exceptions of a message handler pass.
void DelayWithMessages(WizardView& view, platform::Clock& clock, int ms);

// Creates one folder, special folder + "\" + `relative` (its parent must exist). A special folder
// that cannot be located, an existing folder or a refusal is passed over.
void CreateShellSubfolder(platform::Shell& shell, platform::FileSystem& files,
                          const std::string& relative, platform::SpecialFolder folder);

// Runs the integration from the progress bar's reset to the uninstall entry. A shortcut that
// cannot be saved, whose target the link object refuses (then it is not saved), or whose shell
// folder cannot be located (then neither it nor its settings key is written), goes into
// `failures.shortcuts`; one saved though its working folder or icon was refused goes into
// `failures.shortcuts_incomplete`; the run goes on. Throws cw::Error, leaving the
// rest undone: "Unable to write to <settings file>" when a settings write is refused, "Failed to
// set data for '<value>'" when a registry value cannot be written (also when the uninstall key
// cannot be opened: then it names DisplayName), and the shell's error when no link object can be
// had.
void RunDesktopIntegration(Context& context, Failures& failures);

}  // namespace install

// The installer's main routine, short of what only Windows can do (the DLL search restriction,
// the real backend and platform), so that it runs headless too.
#pragma once

#include "platform/platform.h"
#include "vcl/vcl.h"

// In order: initialises the application (COM for this thread), sets the application title,
// creates frmPrincip (its FormCreate runs; an error there becomes the standard error report),
// then InfoForm and MessFinishForm (hidden), and runs the message loop until a termination
// request. Returns the process exit code, 0. Nothing is written or undone on the way out.
int RunWizard(vcl::Application& app, platform::Platform& platform);

// One installer at a time: claims profile::kSetupMutexName for this process. When another
// process holds it, `show_running` is asked to bring the running installer's window to the front
// (true when it did); when there is none to show (an installer of another session, the
// uninstaller, any program holding the name), a message tells, in both languages since none has
// been chosen yet, that an installation runs. Returns whether this copy may go on. Never fails.
bool ClaimTheInstallation(vcl::Application& app, platform::System& system,
                          bool (*show_running)());

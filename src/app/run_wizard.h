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

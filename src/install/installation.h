// The whole installation that Next on the folder page sets off, in order: Run-key marker, stop the
// product's programs, progress page, product subfolders, every payload entry extracted and checked,
// shortcuts, settings file, uninstall entry, marker deleted, companion programs started. The
// completion dialog and closing the window belong to the wizard, which `finish` reaches.
#pragma once

#include "install/context.h"

namespace install {

// Runs the installation to its end; a second call while one runs (from a click handled on the
// way) returns at once. Throws cw::Error (the text the user is shown in the standard error
// report) when it must stop: the Run-key marker or a registry value cannot be written, the
// settings file refuses a write, a shell-link object cannot be had, the installer file cannot be
// opened or its payload start reached. Then `finish` is not called; when the stop comes after the
// product's programs were stopped, the marker has been deleted and the companion programs that
// were ended have been started again before the throw (the files written stay).
void RunInstallation(Context& context);

}  // namespace install

// The message loops: the main form's, a modal form's, and handling what is pending; with the
// keyboard rules every loop shares (Enter presses the focused push button, Escape does nothing,
// Tab and the arrows move as in a dialog).
#pragma once

#include <windows.h>

#include <vector>

#include "vcl/vcl.h"
#include "vcl/win32/peers.h"

#undef MessageBox

namespace vcl::win32 {

// Shows the main form (making its windows) and runs its loop until the application is
// terminated, then hides every window.
void RunMain(Impl& impl, Form& main);
// Shows `form` (making its windows) and runs its loop, with every other form of ours disabled, until it is closed or the
// application terminated; then gives the activation back to the window below it.
void RunModal(Impl& impl, Form& form);
// Handles every message waiting, without blocking; WM_QUIT terminates the application (and is
// put back for the outermost loop).
void HandlePending(Impl& impl);

// Disables every enabled form window of ours but `keep` while it lives, and enables them again
// (those still there) when it goes.
class OtherWindowsDisabled {
 public:
  OtherWindowsDisabled(const std::vector<HWND>& forms, HWND keep);
  ~OtherWindowsDisabled();
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

 private:
  std::vector<HWND> disabled_;
};

}  // namespace vcl::win32

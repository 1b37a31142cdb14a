// Making the windows: our window classes, the taskbar entry's window, a form's window with every
// control's window and painter below it, and showing a form.
#pragma once

#include <windows.h>

#include "vcl/vcl.h"
#include "vcl/win32/peers.h"

#undef MessageBox

namespace vcl::win32 {

// The taskbar entry's window class, by which another copy of the program finds it.
inline constexpr wchar_t kAppClass[] = L"CwApplication";

// Registers "CwForm", "CwContainer", "CwProgressBar" and "CwApplication" (once).
void RegisterClasses(Impl& impl);
// The zero-size, shown application window that stands for the program on the taskbar (once);
// impl.app_window stays null if the system refuses it.
void EnsureAppWindow(Impl& impl);
// Creates the windows of `form` and of its controls, once; null if the form's window cannot be
// made (a control whose window cannot be made is left without one).
WindowPeer* EnsureWindows(Impl& impl, Form& form);
// Shows and activates a form, with the focus on a usable control. It paints when the message loop
// next runs, after any message sent to the program meanwhile: painting it here held such a
// message back for 15 to 35 ms under Wine (the completion form).
void ShowForm(Impl& impl, WindowPeer& form);

}  // namespace vcl::win32

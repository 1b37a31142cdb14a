// The backend's face to the form layer; the work is done by the pairs beside it: peers (a
// control's window or painter), window_creation, window_procs, message_loop, folder_picker, and
// backend_state (what they share).
#include "vcl/win32/win32_backend.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#undef MessageBox

#include "platform/win32/message_text.h"
#include "platform/win32/text1252.h"
#include "vcl/win32/backend_state.h"
#include "vcl/win32/folder_picker.h"
#include "vcl/win32/message_loop.h"
#include "vcl/win32/window_creation.h"

namespace vcl {

using platform::Widen;
using win32::WindowPeer;

Win32Backend::Win32Backend(int dpi) : impl_(std::make_unique<Impl>(dpi)) {}
Win32Backend::~Win32Backend() = default;

void Win32Backend::Initialize() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  impl_->com_initialized = SUCCEEDED(hr);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  win32::RegisterClasses(*impl_);
  win32::EnsureAppWindow(*impl_);
}

void Win32Backend::SetTitle(const std::string& title) {
  impl_->title = Widen(title);
  if (impl_->app_window) SetWindowTextW(impl_->app_window, impl_->title.c_str());
}

void Win32Backend::Show(Form& form) {
  if (WindowPeer* p = win32::EnsureWindows(*impl_, form)) {
    win32::ShowForm(*impl_, *p);
    // Painted now: the code that showed it may go on without handling messages for a while.
    UpdateWindow(p->hwnd);
  }
}

void Win32Backend::Run(Form& main) { win32::RunMain(*impl_, main); }

void Win32Backend::ProcessMessages() { win32::HandlePending(*impl_); }

void Win32Backend::ShowModal(Form& form) { win32::RunModal(*impl_, form); }

void Win32Backend::Hide(Form& form) {
  if (HWND h = impl_->HwndOf(&form)) ShowWindow(h, SW_HIDE);
}

void Win32Backend::MessageBox(Form* owner, const std::string& text, const std::string& caption,
                              MessageIcon icon) {
  HWND o = impl_->OwnerWindow(owner);
  UINT flags = MB_OK | (icon == MessageIcon::kError ? MB_ICONERROR : MB_ICONINFORMATION);
  MessageBoxW(o, platform::FittedToScreen(Widen(text), o).c_str(), Widen(caption).c_str(), flags);
}

std::optional<std::string> Win32Backend::BrowseForFolder(Form* owner, const std::string& title) {
  HWND o = impl_->OwnerWindow(owner);
  // The picker disables its owner; every other window of ours waits too.
  win32::OtherWindowsDisabled others(impl_->FormWindows(), o);
  return win32::PickFolder(o, Widen(title));
}

bool Win32Backend::BringOtherToFront(const std::string& title, int wait_ms) {
  const std::wstring wanted = Widen(title);
  for (int waited = 0;; waited += 50) {
    for (HWND app = nullptr; (app = FindWindowExW(nullptr, app, win32::kAppClass, wanted.c_str()));) {
      DWORD pid = 0;
      GetWindowThreadProcessId(app, &pid);
      if (pid == GetCurrentProcessId()) continue;
      // Restoring goes through the entry's own window menu, which shows the wizard again and
      // hands it the activation; the last window it activated comes to the front.
      if (IsIconic(app)) PostMessageW(app, WM_SYSCOMMAND, SC_RESTORE, 0);
      SetForegroundWindow(GetLastActivePopup(app));
      return true;
    }
    if (waited >= wait_ms) return false;
    Sleep(50);
  }
}

uintptr_t Win32Backend::Handle(const Form& form) { return uintptr_t(impl_->HwndOf(&form)); }

uintptr_t Win32Backend::WindowOf(const Control& c) const { return uintptr_t(impl_->HwndOf(&c)); }

uintptr_t Win32Backend::ApplicationWindow() const { return uintptr_t(impl_->app_window); }

int Win32Backend::Dpi() const { return impl_->metrics.dpi; }

}  // namespace vcl

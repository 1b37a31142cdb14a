// The backend's face to the form layer; the work is done by the pairs beside it: peers (a
// control's window or painter), window_creation, window_procs, message_loop, folder_picker, and
// backend_state (what they share).
#include "vcl/win32/win32_backend.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#undef MessageBox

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

namespace {

// `text` with every word (a run without spaces) wider than half the work area cut in the middle
// to fit it ("Files\Vant...\Shared\file.dll"): a message box grows to its widest unbreakable
// word, and a long name at a high density made it wider than the screen. Measured in
// the wider of the two fonts a message box may take: the system's message font, and the dialog
// font at the screen's density (Wine's box).
std::wstring FittedToScreen(const std::wstring& text, HWND owner) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &mi)) return text;
  const int limit = (mi.rcWork.right - mi.rcWork.left) / 2;
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW dialog{};
  dialog.lfHeight = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
  lstrcpynW(dialog.lfFaceName, L"MS Shell Dlg", LF_FACESIZE);
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
    ncm.lfMessageFont = dialog;
  HFONT fonts[2] = {CreateFontIndirectW(&dialog), CreateFontIndirectW(&ncm.lfMessageFont)};
  // The font that draws a sample of capitals wider measures every line.
  HGDIOBJ old = nullptr;
  int widest = -1;
  for (HFONT f : fonts) {
    HGDIOBJ was = SelectObject(dc, f);
    if (!old) old = was;
    SIZE size{};
    GetTextExtentPoint32W(dc, L"WMWMWMWMWM", 10, &size);
    if (size.cx > widest) widest = int(size.cx);
    else SelectObject(dc, was);
  }
  const auto width = [dc](const std::wstring& t) {
    SIZE size{};
    return GetTextExtentPoint32W(dc, t.c_str(), int(t.size()), &size) ? int(size.cx) : 0;
  };
  // Word by word: the box breaks a line between words itself, so only a word wider than the
  // room (a long name) is cut; a sentence is left whole.
  std::wstring out;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find_first_of(L" \n", at);
    if (end == std::wstring::npos) end = text.size();
    std::wstring word = text.substr(at, end - at);
    if (width(word) > limit) {
      // Kept around "...", its beginning and (the larger part) its end, as the report cuts.
      const std::wstring whole = word;
      for (size_t keep = whole.size(); keep > 0 && width(word) > limit; --keep) {
        const size_t head = keep * 3 / 10;
        word = whole.substr(0, head) + L"..." + whole.substr(whole.size() - (keep - head));
      }
    }
    out += word;
    if (end < text.size()) out += text[end];
    at = end + 1;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  for (HFONT f : fonts) DeleteObject(f);
  return out;
}

}  // namespace

void Win32Backend::MessageBox(Form* owner, const std::string& text, const std::string& caption,
                              MessageIcon icon) {
  HWND o = impl_->OwnerWindow(owner);
  UINT flags = MB_OK | (icon == MessageIcon::kError ? MB_ICONERROR : MB_ICONINFORMATION);
  MessageBoxW(o, FittedToScreen(Widen(text), o).c_str(), Widen(caption).c_str(), flags);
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

#include "vcl/win32/message_loop.h"

#include <algorithm>

#include "vcl/win32/backend_state.h"
#include "vcl/win32/window_creation.h"

namespace vcl::win32 {

namespace {

bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

void Handle(Impl& impl, MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (WindowPeer* form = root ? impl.FormPeerOfWindow(root) : nullptr) {
    // A form that takes no input gets none, also not the keys and clicks posted to its controls
    // (the control with the focus among them); everything else, painting included, goes on.
    if (IsUserInput(msg.message) && form->control && !form->control->TakesInput()) return;
    bool key = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR;
    if (key && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
      // No default or cancel button anywhere: Escape does nothing, Enter presses the focused
      // push button.
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        HWND focus = GetFocus();
        WindowPeer* p = PeerOfWindow(focus);
        if (p && p->control && p->control->kind() == Kind::kButton && IsChild(root, focus))
          SendMessageW(focus, BM_CLICK, 0, 0);
      }
      return;
    }
    if (IsDialogMessageW(root, &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

// Takes one message and handles it; false on WM_QUIT (put back for the outer loop).
bool WaitAndHandle(Impl& impl) {
  MSG msg;
  BOOL r = GetMessageW(&msg, nullptr, 0, 0);
  if (r == 0) {
    PostQuitMessage(int(msg.wParam));
    if (App()) App()->Terminate();
    return false;
  }
  if (r < 0) return false;
  Handle(impl, msg);
  return true;
}

}  // namespace

OtherWindowsDisabled::OtherWindowsDisabled(const std::vector<HWND>& forms, HWND keep) {
  for (HWND other : forms) {
    if (other != keep && IsWindowEnabled(other)) {
      EnableWindow(other, FALSE);
      disabled_.push_back(other);
    }
  }
}

OtherWindowsDisabled::~OtherWindowsDisabled() {
  for (HWND other : disabled_) {
    if (IsWindow(other)) EnableWindow(other, TRUE);
  }
}

void RunMain(Impl& impl, Form& main) {
  WindowPeer* p = EnsureWindows(impl, main);
  if (!p) return;
  ShowForm(impl, *p);
  // The other forms' windows are made, hidden, once the main one has painted, while its first
  // page is read: made when first shown, the completion form held the window from answering
  // for 10 to 50 ms under Wine at the end of the installation.
  HandlePending(impl);
  if (App() && !App()->Terminated()) {
    for (Form* other : App()->Forms())
      if (other != &main) EnsureWindows(impl, *other);
  }
  while (App() && !App()->Terminated()) {
    if (!WaitAndHandle(impl)) break;
  }
  // The program ends: nothing stays on the screen while it exits.
  for (HWND h : impl.FormWindows()) ShowWindow(h, SW_HIDE);
  if (impl.app_window) ShowWindow(impl.app_window, SW_HIDE);
}

void RunModal(Impl& impl, Form& form) {
  WindowPeer* p = EnsureWindows(impl, form);
  if (!p) return;
  {
    OtherWindowsDisabled others(impl.FormWindows(), p->hwnd);
    impl.modal_stack.push_back(&form);
    ShowForm(impl, *p);
    while (!form.close_requested() && App() && !App()->Terminated()) {
      if (!WaitAndHandle(impl)) break;
    }
    // Leaving this block gives the others back their input before hiding, so the activation
    // returns to them.
  }
  auto& stack = impl.modal_stack;
  stack.erase(std::remove(stack.begin(), stack.end(), &form), stack.end());
  if (HWND still = impl.HwndOf(&form)) ShowWindow(still, SW_HIDE);
  if (HWND back = impl.ActiveTarget(); back && IsWindowVisible(back)) SetActiveWindow(back);
}

void HandlePending(Impl& impl) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      if (App()) App()->Terminate();
      return;
    }
    Handle(impl, msg);
  }
}

}  // namespace vcl::win32

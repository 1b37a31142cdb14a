/*
 * Maps controls to their platform peers and windows, and picks the window that gets activation,
 * ownership or focus. The lookups scan one table by control or window handle and give null when
 * nothing fits, so they can build on one another. Peers enter through Keep and leave through
 * Forget, Drop or the destructor.
 */
#include "vcl/win32/backend_state.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>

#include "vcl/win32/window_creation.h"
#include "vcl/win32/window_procs.h"

namespace vcl {

using win32::WindowPeer;

Win32Backend::Impl::Impl(int dpi) {
  if (dpi <= 0) {
    HDC screen = GetDC(nullptr);
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  metrics.dpi = dpi > 0 ? dpi : 96;
}

Win32Backend::Impl::~Impl() {
  // Controls may outlive the backend, so they lose their peer pointers first. The peers stay in
  // the table until the form windows are gone, because DestroyWindow sends messages to window
  // procedures before it returns.
  for (auto& p : peers) p->control->set_peer(nullptr);
  for (HWND h : FormWindows()) DestroyWindow(h);
  peers.clear();
  if (app_window) DestroyWindow(app_window);
  for (auto& [c, b] : brushes) DeleteObject(b);
  if (com_initialized) CoUninitialize();
}

namespace {

template <class Peers>
auto Find(Peers& peers, const Control* c) {
  return std::find_if(peers.begin(), peers.end(), [c](auto& p) { return p->control == c; });
}

}  // namespace

win32::PeerBase* Win32Backend::Impl::PeerOf(const Control* c) const {
  auto it = Find(peers, c);
  return it == peers.end() ? nullptr : it->get();
}

void Win32Backend::Impl::Keep(std::unique_ptr<win32::PeerBase> peer) {
  auto it = Find(peers, peer->control);
  if (it == peers.end()) {
    peers.push_back(std::move(peer));
  } else {
    *it = std::move(peer);
  }
}

void Win32Backend::Impl::Forget(const Control* c) {
  if (auto it = Find(peers, c); it != peers.end()) peers.erase(it);
}

void Win32Backend::Impl::Drop(win32::PeerBase* peer) {
  if (PeerOf(peer->control) != peer) return;
  if (peer->windowed()) {
    auto* w = static_cast<WindowPeer*>(peer);
    if (HWND h = w->hwnd) {
      // The subclass comes off first, so ControlSubclass does not see the messages DestroyWindow
      // sends.
      RemoveWindowSubclass(h, win32::ControlSubclass, win32::kSubclassId);
      win32::ForgetWindow(*w);
      DestroyWindow(h);
    }
  }
  // ActiveTarget looks up the top of this stack, so a destroyed form must not stay on it.
  modal_stack.erase(std::remove(modal_stack.begin(), modal_stack.end(), peer->control),
                    modal_stack.end());
  // Looked up again: the window's end may have changed the table.
  auto it = std::find_if(peers.begin(), peers.end(), [peer](auto& p) { return p.get() == peer; });
  if (it != peers.end()) peers.erase(it);
}

WindowPeer* Win32Backend::Impl::WindowPeerOf(const Control* c) const {
  win32::PeerBase* p = PeerOf(c);
  return p && p->windowed() ? static_cast<WindowPeer*>(p) : nullptr;
}

HWND Win32Backend::Impl::HwndOf(const Control* c) const {
  WindowPeer* p = WindowPeerOf(c);
  return p ? p->hwnd : nullptr;
}

WindowPeer* Win32Backend::Impl::FormPeerOfWindow(HWND h) const {
  for (auto& p : peers) {
    if (p->control->kind() == Kind::kForm && p->windowed() &&
        static_cast<WindowPeer*>(p.get())->hwnd == h)
      return static_cast<WindowPeer*>(p.get());
  }
  return nullptr;
}

std::vector<HWND> Win32Backend::Impl::FormWindows() const {
  std::vector<HWND> out;
  for (auto& p : peers) {
    if (p->control->kind() == Kind::kForm && p->windowed() &&
        static_cast<WindowPeer*>(p.get())->hwnd)
      out.push_back(static_cast<WindowPeer*>(p.get())->hwnd);
  }
  return out;
}

HWND Win32Backend::Impl::MainWindow() const { return App() ? HwndOf(App()->MainForm()) : nullptr; }

HWND Win32Backend::Impl::ActiveTarget() const {
  // A top modal form without a window gives null, not the main window.
  if (!modal_stack.empty()) return HwndOf(modal_stack.back());
  return MainWindow();
}

HWND Win32Backend::Impl::OwnerWindow(Form* owner) {
  if (HWND h = HwndOf(owner); h && IsWindowVisible(h)) return h;
  if (HWND h = ActiveTarget(); h && IsWindowVisible(h)) return h;
  win32::EnsureAppWindow(*this);
  return app_window;
}

HBRUSH Win32Backend::Impl::Brush(Color c) {
  for (auto& [color, brush] : brushes) {
    // Matched by the colour as asked for, before Resolve, so a system colour keeps the value it
    // had at first use. The brushes belong to this cache and the destructor deletes them; callers
    // must not.
    if (color == c) return brush;
  }
  HBRUSH brush = CreateSolidBrush(win32::Resolve(c));
  brushes.emplace_back(c, brush);
  return brush;
}

void Win32Backend::Impl::FixFocus(HWND form) {
  // SetFocus on a window of an inactive form would activate that form, so nothing is done unless
  // it is active already.
  if (!form || GetActiveWindow() != form) return;
  HWND focus = GetFocus();
  // Focus on the form itself counts as lost too, and so does focus on a button that has just been
  // disabled.
  bool lost = !focus || focus == form ||
              (IsChild(form, focus) && (!IsWindowVisible(focus) || !IsWindowEnabled(focus)));
  if (!lost) return;
  HWND next = GetNextDlgTabItem(form, nullptr, FALSE);
  if (next && IsWindowVisible(next) && IsWindowEnabled(next)) {
    SetFocus(next);
  } else {
    SetFocus(form);
  }
}

}  // namespace vcl

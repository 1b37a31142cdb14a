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
  for (auto& [c, p] : peers) const_cast<Control*>(c)->set_peer(nullptr);
  for (HWND h : FormWindows()) DestroyWindow(h);
  peers.clear();
  if (app_window) DestroyWindow(app_window);
  for (auto& [c, b] : brushes) DeleteObject(b);
  if (com_initialized) CoUninitialize();
}

void Win32Backend::Impl::Drop(win32::PeerBase* peer) {
  auto it = peers.find(peer->control);
  if (it == peers.end() || it->second.get() != peer) return;
  if (peer->windowed()) {
    auto* w = static_cast<WindowPeer*>(peer);
    if (HWND h = w->hwnd) {
      RemoveWindowSubclass(h, win32::ControlSubclass, win32::kSubclassId);
      win32::ForgetWindow(*w);
      DestroyWindow(h);
    }
  }
  modal_stack.erase(std::remove(modal_stack.begin(), modal_stack.end(), peer->control),
                    modal_stack.end());
  peers.erase(it);
}

WindowPeer* Win32Backend::Impl::WindowPeerOf(const Control* c) const {
  auto it = peers.find(c);
  if (it == peers.end() || !it->second->windowed()) return nullptr;
  return static_cast<WindowPeer*>(it->second.get());
}

HWND Win32Backend::Impl::HwndOf(const Control* c) const {
  WindowPeer* p = WindowPeerOf(c);
  return p ? p->hwnd : nullptr;
}

WindowPeer* Win32Backend::Impl::FormPeerOfWindow(HWND h) const {
  for (auto& [c, p] : peers) {
    if (c->kind() == Kind::kForm && p->windowed() && static_cast<WindowPeer*>(p.get())->hwnd == h)
      return static_cast<WindowPeer*>(p.get());
  }
  return nullptr;
}

std::vector<HWND> Win32Backend::Impl::FormWindows() const {
  std::vector<HWND> out;
  for (auto& [c, p] : peers) {
    if (c->kind() == Kind::kForm && p->windowed() && static_cast<WindowPeer*>(p.get())->hwnd)
      out.push_back(static_cast<WindowPeer*>(p.get())->hwnd);
  }
  return out;
}

HWND Win32Backend::Impl::MainWindow() const { return App() ? HwndOf(App()->MainForm()) : nullptr; }

HWND Win32Backend::Impl::ActiveTarget() const {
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
  auto it = brushes.find(c);
  if (it != brushes.end()) return it->second;
  return brushes.emplace(c, CreateSolidBrush(win32::Resolve(c))).first->second;
}

void Win32Backend::Impl::FixFocus(HWND form) {
  if (!form || GetActiveWindow() != form) return;
  HWND focus = GetFocus();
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

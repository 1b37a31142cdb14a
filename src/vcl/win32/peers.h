// The Windows side of one control: a real window for the windowed controls, a painter for the
// graphic ones (labels, images, bevels), which their parent's window draws.
#pragma once

#include <windows.h>

#include "vcl/vcl.h"
#include "vcl/win32/win32_backend.h"

#undef MessageBox

namespace vcl::win32 {

using Impl = Win32Backend::Impl;

// The window property that carries a windowed control's model name, as a global atom.
inline constexpr wchar_t kNameProperty[] = L"CwName";

class PeerBase : public Peer {
 public:
  PeerBase(Impl& impl, Control& c) : impl(impl), control(&c) {}
  void Detached() override;  // deletes this peer (and its window)
  virtual bool windowed() const = 0;

  Impl& impl;
  Control* control;
};

class WindowPeer : public PeerBase {
 public:
  using PeerBase::PeerBase;
  bool windowed() const override { return true; }
  void Changed(Change what) override;
  void Repaint() override;

  HWND hwnd = nullptr;
  ATOM name_atom = 0;
  bool in_set_focus = false;  // a radio button reports BN_CLICKED when focused by keyboard
  bool setting_text = false;  // our own SetWindowText, not the user's typing
  bool is_main = false;
  HWND saved_focus = nullptr;  // forms: the control to give the focus back on activation
  int shown_fill = -1;  // progress bars: the fill's width in pixels last asked to be painted
};

class GraphicPeer : public PeerBase {
 public:
  using PeerBase::PeerBase;
  bool windowed() const override { return false; }
  void Changed(Change) override { Invalidate(); }
  void Repaint() override;
  void Invalidate();
  HWND Host() const;

  RECT last{};  // what it covered when last measured
};

// The peer a window of ours belongs to (its GWLP_USERDATA); null for any other window.
inline WindowPeer* PeerOfWindow(HWND h) {
  return h ? reinterpret_cast<WindowPeer*>(GetWindowLongPtrW(h, GWLP_USERDATA)) : nullptr;
}

// Forgets a window that is going away: its name atom and its link to the peer.
void ForgetWindow(WindowPeer& p);

}  // namespace vcl::win32

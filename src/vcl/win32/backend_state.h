// What the Windows backend keeps: the screen's density and the GDI caches, the peer of every
// control that has one, the stack of open modal forms, the taskbar entry's window.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vcl/vcl.h"
#include "vcl/win32/painting.h"
#include "vcl/win32/peers.h"
#include "vcl/win32/pictures.h"
#include "vcl/win32/win32_backend.h"

#undef MessageBox

namespace vcl {

struct Win32Backend::Impl {
  // `dpi` 0: the screen's pixels per inch.
  explicit Impl(int dpi);
  // Destroys every window of ours and the cached brushes; ends COM if it was started.
  ~Impl();

  win32::Metrics metrics;
  win32::Fonts fonts{metrics};
  win32::Pictures pictures{GetModuleHandleW(nullptr)};
  win32::PaintContext ctx{metrics, fonts, pictures};
  std::wstring title;
  HWND app_window = nullptr;
  bool classes_registered = false;
  bool com_initialized = false;
  // Every peer, in the order they were made (a wizard has a few dozen controls: a search costs
  // less than keeping a tree). A peer itself never moves, so pointers to it stay good.
  std::vector<std::unique_ptr<win32::PeerBase>> peers;
  std::vector<Form*> modal_stack;
  std::vector<std::pair<Color, HBRUSH>> brushes;  // one per colour asked for: a handful
  UINT next_id = 100;

  // Takes `peer` as its control's, in place of the one it had.
  void Keep(std::unique_ptr<win32::PeerBase> peer);
  // Deletes the peer of `c`, if it has one (its window is not destroyed: it failed to be made).
  void Forget(const Control* c);
  // Removes a peer (destroying its window) when its control goes away.
  void Drop(win32::PeerBase* peer);

  win32::PeerBase* PeerOf(const Control* c) const;

  win32::WindowPeer* WindowPeerOf(const Control* c) const;
  HWND HwndOf(const Control* c) const;
  // One of our form windows, or null.
  win32::WindowPeer* FormPeerOfWindow(HWND h) const;
  std::vector<HWND> FormWindows() const;
  HWND MainWindow() const;
  // The window that takes the activation: the topmost open modal form, else the main form.
  HWND ActiveTarget() const;
  // The owner of a message box or picker: `owner` when shown, else the active target when shown,
  // else the taskbar entry's window.
  HWND OwnerWindow(Form* owner);
  HBRUSH Brush(Color c);

  // Moves the focus onto a usable control when it sits on a hidden or disabled one.
  void FixFocus(HWND form);
};

}  // namespace vcl

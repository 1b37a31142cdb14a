#include "vcl/win32/window_procs.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/win32/text1252.h"
#include "vcl/win32/backend_state.h"
#include "vcl/win32/painting.h"
#include "vcl/win32/peers.h"

namespace vcl::win32 {

namespace {

constexpr UINT kActivateTarget = WM_APP + 1;

std::wstring WindowText(HWND h) {
  int n = GetWindowTextLengthW(h);
  std::wstring s(size_t(n) + 1, L'\0');
  n = GetWindowTextW(h, s.data(), n + 1);
  s.resize(size_t(std::max(n, 0)));
  return s;
}

// The object a window of ours works for: its creation parameter, kept in GWLP_USERDATA from
// WM_NCCREATE on (null before that, and after the window has forgotten it).
template <class T>
T* Bound(HWND h, UINT msg, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    SetWindowLongPtrW(h, GWLP_USERDATA,
                      LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
  }
  return reinterpret_cast<T*>(GetWindowLongPtrW(h, GWLP_USERDATA));
}

// The peer of one of our own windows (containers, forms, progress bars), which learns its window
// at WM_NCCREATE; null while there is none or its control has gone.
WindowPeer* BoundPeer(HWND h, UINT msg, LPARAM lp) {
  WindowPeer* p = Bound<WindowPeer>(h, msg, lp);
  if (msg == WM_NCCREATE && p) p->hwnd = h;
  return p && p->control ? p : nullptr;
}

// A notification from a control's window: a click or the user's typing reaches the model.
void Command(HWND child, UINT code) {
  WindowPeer* p = PeerOfWindow(child);
  if (!p || !p->control || p->hwnd != child) return;
  Control& c = *p->control;
  switch (c.kind()) {
    case Kind::kButton:
    case Kind::kRadioButton:
    case Kind::kCheckBox: {
      if (code != BN_CLICKED || p->in_set_focus) return;
      // What the user cannot see or use cannot be clicked, also not by a posted BM_CLICK.
      HWND root = GetAncestor(child, GA_ROOT);
      if (!c.Enabled() || !c.Showing() || !IsWindowVisible(child) || !IsWindowEnabled(root))
        return;
      c.Click();
      return;
    }
    case Kind::kEdit:
      if (code == EN_CHANGE && !p->setting_text &&
          !static_cast<Edit&>(c).UserTyped(platform::Narrow(WindowText(child)))) {
        // Refused (the form takes no input): the box shows what the model kept.
        p->setting_text = true;
        SetWindowTextW(child, platform::Widen(c.Caption()).c_str());
        p->setting_text = false;
      }
      return;
    default:
      return;
  }
}

LRESULT ContainerMessage(WindowPeer& p, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Impl& impl = p.impl;
  Control& c = *p.control;
  if (PaintMessage(h, msg, wp, [&](HDC dc, const RECT& client) {
        PaintContainer(dc, client, c, impl.ctx);
      })) {
    return 0;
  }
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND:
      if (lp) {
        Command(reinterpret_cast<HWND>(lp), HIWORD(wp));
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      WindowPeer* child = PeerOfWindow(reinterpret_cast<HWND>(lp));
      HDC dc = reinterpret_cast<HDC>(wp);
      if (child && child->control && child->control->kind() == Kind::kMemo) {
        // Read-only licence text stays on the window colour.
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return LRESULT(GetSysColorBrush(COLOR_WINDOW));
      }
      if (child && child->control &&
          (child->control->kind() == Kind::kRadioButton ||
           child->control->kind() == Kind::kCheckBox)) {
        SetBkColor(dc, Resolve(c.color));
        SetTextColor(dc, Resolve(child->control->font.color));
        return LRESULT(impl.Brush(c.color));
      }
      break;
    }
    case WM_CLOSE:
      // Main window: a termination request, nothing asked; a dialog: ends its modal loop; a
      // form that takes no input: nothing.
      if (c.kind() == Kind::kForm) {
        static_cast<Form&>(c).UserClose();
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      if (p.is_main && (wp & 0xFFF0) == SC_MINIMIZE && impl.app_window) {
        ShowWindow(impl.app_window, SW_MINIMIZE);  // the owned windows go with the taskbar entry
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (c.kind() == Kind::kForm) {
        if (LOWORD(wp) == WA_INACTIVE) {
          HWND focus = GetFocus();
          if (focus && IsChild(h, focus)) p.saved_focus = focus;
        } else if (!HIWORD(wp)) {
          if (p.saved_focus && IsWindow(p.saved_focus) && IsChild(h, p.saved_focus) &&
              IsWindowVisible(p.saved_focus) && IsWindowEnabled(p.saved_focus)) {
            SetFocus(p.saved_focus);
          } else {
            impl.FixFocus(h);
          }
        }
        return 0;
      }
      break;
    case WM_NCDESTROY:
      ForgetWindow(p);
      return DefWindowProcW(h, msg, wp, lp);
  }
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT AppMessage(Impl& impl, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = POINT{0, 0};
      return 0;
    case WM_ACTIVATE:
      // The taskbar entry hands the activation on to the wizard or its open dialog.
      if (LOWORD(wp) != WA_INACTIVE) PostMessageW(h, kActivateTarget, 0, 0);
      return 0;
    case kActivateTarget:
      if (HWND t = impl.ActiveTarget(); t && IsWindowVisible(t) && !IsIconic(h)) SetActiveWindow(t);
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_CLOSE) {
        if (HWND m = impl.MainWindow()) PostMessageW(m, WM_CLOSE, 0, 0);
        return 0;
      }
      if ((wp & 0xFFF0) == SC_RESTORE) {
        LRESULT r = DefWindowProcW(h, msg, wp, lp);
        PostMessageW(h, kActivateTarget, 0, 0);
        return r;
      }
      break;
    case WM_SIZE:
      // The wizard and its dialogs go and come back with the taskbar entry.
      if (wp == SIZE_MINIMIZED) ShowOwnedPopups(h, FALSE);
      if (wp == SIZE_RESTORED) ShowOwnedPopups(h, TRUE);
      break;
    case WM_CLOSE:
      if (HWND m = impl.MainWindow()) PostMessageW(m, WM_CLOSE, 0, 0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      if (impl.app_window == h) impl.app_window = nullptr;
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WindowPeer* p = BoundPeer(h, msg, lp);
  if (!p) return DefWindowProcW(h, msg, wp, lp);
  return ContainerMessage(*p, h, msg, wp, lp);
}

LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WindowPeer* p = BoundPeer(h, msg, lp);
  if (!p) return DefWindowProcW(h, msg, wp, lp);
  auto& bar = static_cast<ProgressBar&>(*p->control);
  Color back = bar.Parent() ? bar.Parent()->color : clBtnFace;
  if (PaintMessage(h, msg, wp, [&](HDC dc, const RECT& client) {
        PaintProgress(dc, client, bar.Fraction(), Resolve(back), p->impl.metrics);
      })) {
    return 0;
  }
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_NCDESTROY:
      ForgetWindow(*p);
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK AppProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Impl* impl = Bound<Impl>(h, msg, lp);
  if (!impl) return DefWindowProcW(h, msg, wp, lp);
  return AppMessage(*impl, h, msg, wp, lp);
}

LRESULT CALLBACK ControlSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                 DWORD_PTR ref) {
  auto* p = reinterpret_cast<WindowPeer*>(ref);
  switch (msg) {
    case WM_GETDLGCODE:
      if (p->control && p->control->kind() == Kind::kMemo) {
        // A read-only memo takes no Tab: Tab, Shift+Tab and Ctrl+Tab go on along the tab order
        // (a multi-line edit otherwise asks for every key, the dialog manager's Tab among them).
        LRESULT r = DefSubclassProc(h, msg, wp, lp) & ~LRESULT(DLGC_WANTTAB);
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        if (m && (m->message == WM_KEYDOWN || m->message == WM_CHAR) && m->wParam == VK_TAB)
          r &= ~LRESULT(DLGC_WANTALLKEYS);
        return r;
      }
      break;
    case WM_SETFOCUS:
      if (p->control && p->control->kind() == Kind::kRadioButton) {
        p->in_set_focus = true;
        LRESULT r = DefSubclassProc(h, msg, wp, lp);
        p->in_set_focus = false;
        return r;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(h, ControlSubclass, id);
      ForgetWindow(*p);
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

}  // namespace vcl::win32

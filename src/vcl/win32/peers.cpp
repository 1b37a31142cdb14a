#include "vcl/win32/peers.h"

#include "platform/win32/text1252.h"
#include "vcl/win32/backend_state.h"
#include "vcl/win32/painting.h"

namespace vcl::win32 {

void ForgetWindow(WindowPeer& p) {
  if (!p.hwnd) return;
  RemovePropW(p.hwnd, kNameProperty);
  if (p.name_atom) GlobalDeleteAtom(p.name_atom);
  p.name_atom = 0;
  SetWindowLongPtrW(p.hwnd, GWLP_USERDATA, 0);
  p.hwnd = nullptr;
}

void PeerBase::Detached() { impl.Drop(this); }

void WindowPeer::Changed(Change what) {
  if (!hwnd) return;
  Control& c = *control;
  switch (what) {
    case Change::kCaption:
      setting_text = true;
      SetWindowTextW(hwnd, platform::Widen(c.Caption()).c_str());
      setting_text = false;
      break;
    case Change::kEnabled:
      EnableWindow(hwnd, c.Enabled());
      if (c.kind() != Kind::kForm) impl.FixFocus(GetAncestor(hwnd, GA_ROOT));
      break;
    case Change::kVisible:
      if (c.kind() == Kind::kForm) break;  // forms are shown by Run, ShowModal and Hide
      if (c.kind() == Kind::kTabSheet && c.Parent() && c.Parent()->kind() == Kind::kPageControl) {
        bool active = static_cast<PageControl*>(c.Parent())->ActivePage() == &c;
        ShowWindow(hwnd, active && c.Visible() ? SW_SHOWNA : SW_HIDE);
      } else {
        ShowWindow(hwnd, c.Visible() ? SW_SHOWNA : SW_HIDE);
      }
      impl.FixFocus(GetAncestor(hwnd, GA_ROOT));
      break;
    case Change::kChecked: {
      bool checked = c.kind() == Kind::kRadioButton ? static_cast<RadioButton&>(c).Checked()
                     : c.kind() == Kind::kCheckBox  ? static_cast<CheckBox&>(c).Checked()
                                                    : false;
      SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    }
    case Change::kPosition:
      if (c.kind() == Kind::kProgressBar) {
        // Painted again only when its fill would change by a pixel: a bar moved at every one of
        // thousands of small entries asked the system to redraw it thousands of times (under
        // Wine each such request is a call to its server, which the workers' files wait on).
        RECT client;
        GetClientRect(hwnd, &client);
        const int fill =
            ProgressFill(client, static_cast<ProgressBar&>(c).Fraction(), impl.metrics);
        if (fill == shown_fill) break;
        shown_fill = fill;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case Change::kText:
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case Change::kBounds: {
      shown_fill = -1;
      if (c.kind() == Kind::kForm) break;
      RECT r = impl.metrics.Scaled(c.Bounds());
      MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
      break;
    }
    case Change::kActivePage: {
      auto& pc = static_cast<PageControl&>(c);
      // Show the new page before hiding the old one, so nothing flashes through.
      if (HWND page = impl.HwndOf(pc.ActivePage()); page && pc.ActivePage()->Visible())
        ShowWindow(page, SW_SHOWNA);
      for (Control* sheet : c.Children()) {
        if (sheet != pc.ActivePage())
          if (HWND h = impl.HwndOf(sheet)) ShowWindow(h, SW_HIDE);
      }
      impl.FixFocus(GetAncestor(hwnd, GA_ROOT));
      break;
    }
  }
}

void WindowPeer::Repaint() {
  if (!hwnd) return;
  // A form shows its pending changes now: what a change invalidated is painted, the rest of the
  // window is already on the screen and is left alone (a whole-window paint costs tens of
  // milliseconds under some systems, with the window answering nothing meanwhile).
  const UINT whole = control->kind() == Kind::kForm ? 0 : RDW_INVALIDATE;
  RedrawWindow(hwnd, nullptr, nullptr, whole | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

HWND GraphicPeer::Host() const { return impl.HwndOf(control->Parent()); }

void GraphicPeer::Invalidate() {
  HWND host = Host();
  if (!host) return;
  RECT now = GraphicRect(*control, impl.ctx);
  InvalidateRect(host, &last, FALSE);
  InvalidateRect(host, &now, FALSE);
  last = now;
}

void GraphicPeer::Repaint() {
  Invalidate();
  if (HWND host = Host()) UpdateWindow(host);
}

}  // namespace vcl::win32

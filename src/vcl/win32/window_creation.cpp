/*
 * Turns a form and its tree of controls into system windows and painters. EnsureWindows makes the
 * application window, then the form's own window, then hands the tree to CreateChildren, which
 * gives graphic controls a painter and calls CreateWindowed for the others, going down level by
 * level. A WindowPeer, kept by Impl, ties each model object to its window; the window procedures
 * find the model through it. Early returns make repeated calls harmless to what already exists.
 * ShowForm needs a peer whose window has been made, so EnsureWindows comes first.
 */
#include "vcl/win32/window_creation.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "platform/win32/text1252.h"
#include "vcl/win32/backend_state.h"
#include "vcl/win32/window_procs.h"

namespace vcl::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"CwForm";
constexpr wchar_t kContainerClass[] = L"CwContainer";
constexpr wchar_t kProgressClass[] = L"CwProgressBar";

bool IsGraphic(Kind k) { return k == Kind::kLabel || k == Kind::kImage || k == Kind::kBevel; }

// The wizard's window menu reads the same in every language and on every system.
void NameWindowMenu(HWND h) {
  // FALSE gives this window its own copy of the menu, so the new texts touch no other window.
  HMENU menu = GetSystemMenu(h, FALSE);
  if (!menu) return;
  // The command ids stay the same and only the text changes, so WM_SYSCOMMAND still arrives with
  // the values the window procedures test.
  ModifyMenuW(menu, SC_MINIMIZE, MF_BYCOMMAND | MF_STRING, SC_MINIMIZE, L"Mi&nimize");
  ModifyMenuW(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_STRING, SC_MAXIMIZE, L"Ma&ximize/Restore");
  ModifyMenuW(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_CLOSE, L"&Close");
}

// A kind without a case below, or a window the system refuses, leaves the control without a
// window; CreateChildren then skips its subtree.
void CreateWindowed(Impl& impl, Control& c, HWND parent) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS, ex = 0;
  const wchar_t* cls = kContainerClass;
  bool system = true;
  Rect place = c.Bounds();
  bool shown = c.Visible();
  if (c.kind() == Kind::kTabSheet && c.Parent() && c.Parent()->kind() == Kind::kPageControl) {
    auto* pc = static_cast<PageControl*>(c.Parent());
    // Of a page control's sheets, the active one alone starts visible. A sheet with no size of its
    // own takes the page area.
    shown = shown && pc->ActivePage() == &c;
    if (place.width <= 0 || place.height <= 0) place = pc->PageArea();
  }
  if (shown) style |= WS_VISIBLE;
  if (!c.Enabled()) style |= WS_DISABLED;
  if (c.tab_order >= 0) style |= WS_TABSTOP;
  switch (c.kind()) {
    case Kind::kPanel:
    case Kind::kPageControl:
    case Kind::kTabSheet:
      style |= WS_CLIPCHILDREN;
      ex |= WS_EX_CONTROLPARENT;
      system = false;
      break;
    case Kind::kProgressBar:
      cls = kProgressClass;
      system = false;
      break;
    case Kind::kButton: cls = L"BUTTON"; style |= BS_PUSHBUTTON; break;
    // Neither this style nor BS_CHECKBOX ticks itself on a click: the click goes through Command
    // to the model, which decides the state.
    case Kind::kRadioButton: cls = L"BUTTON"; style |= BS_RADIOBUTTON; break;
    case Kind::kCheckBox: cls = L"BUTTON"; style |= BS_CHECKBOX; break;
    case Kind::kEdit:
      cls = L"EDIT";
      style |= ES_AUTOHSCROLL;
      ex |= WS_EX_CLIENTEDGE;
      break;
    case Kind::kMemo:
      cls = L"EDIT";
      style |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL;
      ex |= WS_EX_CLIENTEDGE;
      break;
    default:
      return;
  }
  auto peer = std::make_unique<WindowPeer>(impl, c);
  WindowPeer* p = peer.get();
  // Impl owns the peer before the window exists, because messages sent during creation already use
  // it; a failed creation takes it back out with Forget.
  impl.Keep(std::move(peer));
  RECT r = impl.metrics.Scaled(place);
  HWND h = CreateWindowExW(ex, cls, platform::Widen(c.Caption()).c_str(), style, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(UINT_PTR(impl.next_id++)), GetModuleHandleW(nullptr),
                           p);
  if (!h) {
    impl.Forget(&c);
    return;
  }
  // Our own classes read the creation parameter at WM_NCCREATE and fill in the peer's window
  // there. System controls know nothing of it, so they are bound by hand and subclassed.
  if (system) {
    p->hwnd = h;
    SetWindowLongPtrW(h, GWLP_USERDATA, LONG_PTR(p));
    SetWindowSubclass(h, ControlSubclass, kSubclassId, DWORD_PTR(p));
  }
  c.set_peer(p);
  p->name_atom = GlobalAddAtomW(platform::Widen(c.Name()).c_str());
  SetPropW(h, kNameProperty, reinterpret_cast<HANDLE>(UINT_PTR(p->name_atom)));
  SendMessageW(h, WM_SETFONT, WPARAM(impl.fonts.Get(c.font)), FALSE);
  if (c.kind() == Kind::kRadioButton && static_cast<RadioButton&>(c).Checked())
    SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
  if (c.kind() == Kind::kCheckBox && static_cast<CheckBox&>(c).Checked())
    SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
}

void CreateChildren(Impl& impl, Control& parent, HWND host) {
  // Sibling windows are made in tab order, which the dialog manager's Tab key follows; each goes
  // after those of the same place, so siblings of one place (or of none) keep their creation order.
  auto in_tab_order = [](const Control* a, const Control* b) {
    // A negative tab order counts as the largest value and sorts last: orders 2, -1, 0, 2 become
    // 0, 2, 2, -1.
    int ka = a->tab_order < 0 ? INT_MAX : a->tab_order;
    int kb = b->tab_order < 0 ? INT_MAX : b->tab_order;
    return ka < kb;
  };
  std::vector<Control*> windowed;
  for (Control* child : parent.Children()) {
    if (IsGraphic(child->kind())) {
      auto g = std::make_unique<GraphicPeer>(impl, *child);
      g->last = GraphicRect(*child, impl.ctx);
      child->set_peer(g.get());
      impl.Keep(std::move(g));
    } else if (child->kind() != Kind::kForm) {
      windowed.insert(std::upper_bound(windowed.begin(), windowed.end(), child, in_tab_order),
                      child);
    }
  }
  for (Control* child : windowed) {
    CreateWindowed(impl, *child, host);
    // The parent's window must exist before its children can be made in it, hence the descent
    // after each creation.
    if (HWND h = impl.HwndOf(child)) CreateChildren(impl, *child, h);
  }
}

}  // namespace

void RegisterClasses(Impl& impl) {
  if (impl.classes_registered) return;
  impl.classes_registered = true;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  // No background brush is set: the container and progress bar procedures answer WM_ERASEBKGND
  // themselves and paint the whole client area.
  wc.cbSize = sizeof(wc);
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.lpfnWndProc = ContainerProc;
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
  wc.lpszClassName = kContainerClass;
  RegisterClassExW(&wc);
  wc.lpfnWndProc = ProgressProc;
  wc.lpszClassName = kProgressClass;
  RegisterClassExW(&wc);
  wc.lpfnWndProc = AppProc;
  wc.lpszClassName = kAppClass;
  RegisterClassExW(&wc);
}

void EnsureAppWindow(Impl& impl) {
  if (impl.app_window) return;
  RegisterClasses(impl);
  int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
  impl.app_window = CreateWindowExW(0, kAppClass, impl.title.c_str(),
                               WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                               x, y, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), &impl);
  if (!impl.app_window) return;
  HICON big = impl.pictures.Icon(Picture::kAppIcon, GetSystemMetrics(SM_CXICON));
  HICON small = impl.pictures.Icon(Picture::kAppIcon, GetSystemMetrics(SM_CXSMICON));
  SendMessageW(impl.app_window, WM_SETICON, ICON_BIG, LPARAM(big));
  SendMessageW(impl.app_window, WM_SETICON, ICON_SMALL, LPARAM(small));
  // The icons are set before the window is first shown. By now AppProc has its Impl, so AppMessage
  // answers a size query with a zero minimum.
  SetWindowPos(impl.app_window, nullptr, x, y, 0, 0,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

WindowPeer* EnsureWindows(Impl& impl, Form& form) {
  if (WindowPeer* p = impl.WindowPeerOf(&form); p && p->hwnd) return p;
  EnsureAppWindow(impl);
  auto peer = std::make_unique<WindowPeer>(impl, form);
  WindowPeer* p = peer.get();
  p->is_main = App() && App()->MainForm() == &form;
  impl.Keep(std::move(peer));

  DWORD style, ex = WS_EX_CONTROLPARENT;
  if (form.border == BorderStyle::kSingle) {
    style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  } else {
    style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    ex |= WS_EX_DLGMODALFRAME;
  }
  style |= WS_CLIPCHILDREN;
  // The form's size is that of its client area; it is scaled first, then grown by the frame and
  // caption.
  RECT r{0, 0, impl.metrics.S(form.client_width), impl.metrics.S(form.client_height)};
  AdjustWindowRectEx(&r, style, FALSE, ex);
  int w = r.right - r.left, h = r.bottom - r.top;
  RECT work;
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  // Centred in the work area: 620 wide in 1920 starts 650 from its left edge. A form 1100 high in
  // 1040 would start at -30; the clamp to 0 keeps its caption on screen.
  int x = work.left + std::max(0, (int(work.right - work.left) - w) / 2);
  int y = work.top + std::max(0, (int(work.bottom - work.top) - h) / 2);
  // Owned windows stay above their owner and are hidden with it, so minimising the application
  // window takes the main form along. Before there is a main window, a dialog hangs on the
  // application window instead.
  HWND owner = p->is_main ? impl.app_window : (impl.MainWindow() ? impl.MainWindow() : impl.app_window);
  // The result is not needed: BoundPeer stores the handle in p->hwnd at WM_NCCREATE.
  CreateWindowExW(ex, kFormClass, platform::Widen(form.Caption()).c_str(), style, x, y, w, h,
                  owner, nullptr, GetModuleHandleW(nullptr), p);
  if (!p->hwnd) {
    impl.Forget(&form);
    return nullptr;
  }
  form.set_peer(p);
  if (form.border == BorderStyle::kSingle) {
    SendMessageW(p->hwnd, WM_SETICON, ICON_BIG,
                 LPARAM(impl.pictures.Icon(Picture::kAppIcon, GetSystemMetrics(SM_CXICON))));
    SendMessageW(p->hwnd, WM_SETICON, ICON_SMALL,
                 LPARAM(impl.pictures.Icon(Picture::kAppIcon, GetSystemMetrics(SM_CXSMICON))));
    NameWindowMenu(p->hwnd);
  }
  CreateChildren(impl, form, p->hwnd);
  return p;
}

// The focus comes last, once the form is visible and active.
void ShowForm(Impl& impl, WindowPeer& form) {
  ShowWindow(form.hwnd, SW_SHOW);
  SetForegroundWindow(form.hwnd);
  SetActiveWindow(form.hwnd);
  impl.FixFocus(form.hwnd);
}

}  // namespace vcl::win32

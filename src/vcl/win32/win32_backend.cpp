#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#undef MessageBox

#include "vcl/win32/win32_backend.h"

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "vcl/win32/painting.h"
#include "vcl/win32/pictures.h"
#include "vcl/win32/text1252.h"

namespace vcl {

using win32::Metrics;
using win32::NarrowExact;
using win32::NarrowLossy;
using win32::Widen;

namespace {

constexpr wchar_t kFormClass[] = L"CwForm";
constexpr wchar_t kContainerClass[] = L"CwContainer";
constexpr wchar_t kProgressClass[] = L"CwProgressBar";
constexpr wchar_t kAppClass[] = L"CwApplication";
constexpr wchar_t kNameProperty[] = L"CwName";
constexpr UINT kActivateTarget = WM_APP + 1;
constexpr UINT_PTR kSubclassId = 1;

bool IsGraphic(Kind k) { return k == Kind::kLabel || k == Kind::kImage || k == Kind::kBevel; }

std::wstring WindowText(HWND h) {
  int n = GetWindowTextLengthW(h);
  std::wstring s(size_t(n) + 1, L'\0');
  n = GetWindowTextW(h, s.data(), n + 1);
  s.resize(size_t(std::max(n, 0)));
  return s;
}

}  // namespace

// The platform side of one control.
class PeerBase : public Peer {
 public:
  PeerBase(Win32Backend::Impl& impl, Control& c) : impl(impl), control(&c) {}
  void Detached() override;  // deletes this peer (and its window)
  virtual bool windowed() const = 0;

  Win32Backend::Impl& impl;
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
};

class GraphicPeer : public PeerBase {
 public:
  using PeerBase::PeerBase;
  bool windowed() const override { return false; }
  void Changed(Change what) override { Invalidate(); }
  void Repaint() override;
  void Invalidate();
  HWND Host() const;

  RECT last{};  // what it covered when last measured
};

struct Win32Backend::Impl {
  explicit Impl(int dpi) {
    if (dpi <= 0) {
      HDC screen = GetDC(nullptr);
      dpi = GetDeviceCaps(screen, LOGPIXELSY);
      ReleaseDC(nullptr, screen);
    }
    metrics.dpi = dpi > 0 ? dpi : 96;
  }
  ~Impl();

  Metrics metrics;
  win32::Fonts fonts{metrics};
  win32::Pictures pictures{GetModuleHandleW(nullptr)};
  win32::PaintContext ctx{metrics, fonts, pictures};
  std::wstring title;
  HWND app_window = nullptr;
  bool classes_registered = false;
  bool com_initialized = false;
  std::map<const Control*, std::unique_ptr<PeerBase>> peers;
  std::vector<Form*> modal_stack;
  std::map<Color, HBRUSH> brushes;
  UINT next_id = 100;

  void RegisterClasses();
  void EnsureAppWindow();
  WindowPeer* EnsureWindows(Form& form);
  void CreateChildren(Control& parent, HWND host);
  void CreateWindowed(Control& c, HWND parent);
  void Drop(PeerBase* peer);

  WindowPeer* WindowPeerOf(const Control* c) const {
    auto it = peers.find(c);
    if (it == peers.end() || !it->second->windowed()) return nullptr;
    return static_cast<WindowPeer*>(it->second.get());
  }
  HWND HwndOf(const Control* c) const {
    WindowPeer* p = WindowPeerOf(c);
    return p ? p->hwnd : nullptr;
  }
  static WindowPeer* PeerOfWindow(HWND h) {
    return h ? reinterpret_cast<WindowPeer*>(GetWindowLongPtrW(h, GWLP_USERDATA)) : nullptr;
  }
  // One of our form windows, or null.
  WindowPeer* FormPeerOfWindow(HWND h) const {
    for (auto& [c, p] : peers) {
      if (c->kind() == Kind::kForm && p->windowed() && static_cast<WindowPeer*>(p.get())->hwnd == h)
        return static_cast<WindowPeer*>(p.get());
    }
    return nullptr;
  }
  std::vector<HWND> FormWindows() const {
    std::vector<HWND> out;
    for (auto& [c, p] : peers) {
      if (c->kind() == Kind::kForm && p->windowed() && static_cast<WindowPeer*>(p.get())->hwnd)
        out.push_back(static_cast<WindowPeer*>(p.get())->hwnd);
    }
    return out;
  }
  HWND MainWindow() const { return App() ? HwndOf(App()->MainForm()) : nullptr; }
  HWND ActiveTarget() const {
    if (!modal_stack.empty()) return HwndOf(modal_stack.back());
    return MainWindow();
  }
  HWND OwnerWindow(Form* owner) {
    if (HWND h = HwndOf(owner); h && IsWindowVisible(h)) return h;
    if (HWND h = ActiveTarget(); h && IsWindowVisible(h)) return h;
    EnsureAppWindow();
    return app_window;
  }
  HBRUSH Brush(Color c) {
    auto it = brushes.find(c);
    if (it != brushes.end()) return it->second;
    return brushes.emplace(c, CreateSolidBrush(win32::Resolve(c))).first->second;
  }

  // Moves the focus onto a usable control when it sits on a hidden or disabled one.
  void FixFocus(HWND form);
  void ShowForm(WindowPeer& form, bool modal);
  // Takes one message and handles it; false on WM_QUIT (put back for the outer loop).
  bool WaitAndHandle();
  void Handle(MSG& msg);
  void Command(HWND child, UINT code);
  LRESULT ContainerMessage(WindowPeer& p, HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT AppMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp);

  static LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK AppProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK ControlSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                          DWORD_PTR ref);
};

namespace {

// Forgets a window that is going away: its name atom and its link to the peer.
void ForgetWindow(WindowPeer& p) {
  if (!p.hwnd) return;
  RemovePropW(p.hwnd, kNameProperty);
  if (p.name_atom) GlobalDeleteAtom(p.name_atom);
  p.name_atom = 0;
  SetWindowLongPtrW(p.hwnd, GWLP_USERDATA, 0);
  p.hwnd = nullptr;
}

}  // namespace

// ---- peers ----

void PeerBase::Detached() { impl.Drop(this); }

void WindowPeer::Changed(Change what) {
  if (!hwnd) return;
  Control& c = *control;
  switch (what) {
    case Change::kCaption:
      setting_text = true;
      SetWindowTextW(hwnd, Widen(c.Caption()).c_str());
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
    case Change::kText:
    case Change::kPosition:
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case Change::kBounds: {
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
  RECT now = win32::GraphicRect(*control, impl.ctx);
  InvalidateRect(host, &last, FALSE);
  InvalidateRect(host, &now, FALSE);
  last = now;
}

void GraphicPeer::Repaint() {
  Invalidate();
  if (HWND host = Host()) UpdateWindow(host);
}

// ---- windows ----

Win32Backend::Impl::~Impl() {
  for (auto& [c, p] : peers) const_cast<Control*>(c)->set_peer(nullptr);
  for (HWND h : FormWindows()) DestroyWindow(h);
  peers.clear();
  if (app_window) DestroyWindow(app_window);
  for (auto& [c, b] : brushes) DeleteObject(b);
  if (com_initialized) CoUninitialize();
}

void Win32Backend::Impl::RegisterClasses() {
  if (classes_registered) return;
  classes_registered = true;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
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

// The wizard's window menu reads the same in every language and on every system.
static void NameWindowMenu(HWND h) {
  HMENU menu = GetSystemMenu(h, FALSE);
  if (!menu) return;
  ModifyMenuW(menu, SC_MINIMIZE, MF_BYCOMMAND | MF_STRING, SC_MINIMIZE, L"Mi&nimize");
  ModifyMenuW(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_STRING, SC_MAXIMIZE, L"Ma&ximize/Restore");
  ModifyMenuW(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_CLOSE, L"&Close");
}

void Win32Backend::Impl::EnsureAppWindow() {
  if (app_window) return;
  RegisterClasses();
  int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
  app_window = CreateWindowExW(0, kAppClass, title.c_str(),
                               WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                               x, y, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!app_window) return;
  HICON big = pictures.Icon(Picture::kAppIcon, GetSystemMetrics(SM_CXICON));
  HICON small = pictures.Icon(Picture::kAppIcon, GetSystemMetrics(SM_CXSMICON));
  SendMessageW(app_window, WM_SETICON, ICON_BIG, LPARAM(big));
  SendMessageW(app_window, WM_SETICON, ICON_SMALL, LPARAM(small));
  SetWindowPos(app_window, nullptr, x, y, 0, 0,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

WindowPeer* Win32Backend::Impl::EnsureWindows(Form& form) {
  if (WindowPeer* p = WindowPeerOf(&form); p && p->hwnd) return p;
  EnsureAppWindow();
  auto peer = std::make_unique<WindowPeer>(*this, form);
  WindowPeer* p = peer.get();
  p->is_main = App() && App()->MainForm() == &form;
  peers[&form] = std::move(peer);

  DWORD style, ex = WS_EX_CONTROLPARENT;
  if (form.border == BorderStyle::kSingle) {
    style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  } else {
    style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    ex |= WS_EX_DLGMODALFRAME;
  }
  style |= WS_CLIPCHILDREN;
  RECT r{0, 0, metrics.S(form.client_width), metrics.S(form.client_height)};
  AdjustWindowRectEx(&r, style, FALSE, ex);
  int w = r.right - r.left, h = r.bottom - r.top;
  RECT work;
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  int x = work.left + std::max(0, (int(work.right - work.left) - w) / 2);
  int y = work.top + std::max(0, (int(work.bottom - work.top) - h) / 2);
  HWND owner = p->is_main ? app_window : (MainWindow() ? MainWindow() : app_window);
  CreateWindowExW(ex, kFormClass, Widen(form.Caption()).c_str(), style, x, y, w, h, owner, nullptr,
                  GetModuleHandleW(nullptr), p);
  if (!p->hwnd) {
    peers.erase(&form);
    return nullptr;
  }
  form.set_peer(p);
  if (form.border == BorderStyle::kSingle) {
    SendMessageW(p->hwnd, WM_SETICON, ICON_BIG,
                 LPARAM(pictures.Icon(Picture::kAppIcon, GetSystemMetrics(SM_CXICON))));
    SendMessageW(p->hwnd, WM_SETICON, ICON_SMALL,
                 LPARAM(pictures.Icon(Picture::kAppIcon, GetSystemMetrics(SM_CXSMICON))));
    NameWindowMenu(p->hwnd);
  }
  CreateChildren(form, p->hwnd);
  return p;
}

void Win32Backend::Impl::CreateChildren(Control& parent, HWND host) {
  std::vector<Control*> windowed;
  for (Control* child : parent.Children()) {
    if (IsGraphic(child->kind())) {
      auto g = std::make_unique<GraphicPeer>(*this, *child);
      g->last = win32::GraphicRect(*child, ctx);
      child->set_peer(g.get());
      peers[child] = std::move(g);
    } else if (child->kind() != Kind::kForm) {
      windowed.push_back(child);
    }
  }
  // Sibling windows are created in tab order: the dialog manager's Tab key follows it.
  std::stable_sort(windowed.begin(), windowed.end(), [](Control* a, Control* b) {
    int ka = a->tab_order < 0 ? INT_MAX : a->tab_order;
    int kb = b->tab_order < 0 ? INT_MAX : b->tab_order;
    return ka < kb;
  });
  for (Control* child : windowed) {
    CreateWindowed(*child, host);
    if (HWND h = HwndOf(child)) CreateChildren(*child, h);
  }
}

void Win32Backend::Impl::CreateWindowed(Control& c, HWND parent) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS, ex = 0;
  const wchar_t* cls = kContainerClass;
  bool system = true;
  Rect place = c.Bounds();
  bool shown = c.Visible();
  if (c.kind() == Kind::kTabSheet && c.Parent() && c.Parent()->kind() == Kind::kPageControl) {
    auto* pc = static_cast<PageControl*>(c.Parent());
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
  auto peer = std::make_unique<WindowPeer>(*this, c);
  WindowPeer* p = peer.get();
  peers[&c] = std::move(peer);
  RECT r = metrics.Scaled(place);
  HWND h = CreateWindowExW(ex, cls, Widen(c.Caption()).c_str(), style, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(UINT_PTR(next_id++)), GetModuleHandleW(nullptr),
                           p);
  if (!h) {
    peers.erase(&c);
    return;
  }
  if (system) {
    p->hwnd = h;
    SetWindowLongPtrW(h, GWLP_USERDATA, LONG_PTR(p));
    SetWindowSubclass(h, ControlSubclass, kSubclassId, DWORD_PTR(p));
  }
  c.set_peer(p);
  p->name_atom = GlobalAddAtomW(Widen(c.Name()).c_str());
  SetPropW(h, kNameProperty, reinterpret_cast<HANDLE>(UINT_PTR(p->name_atom)));
  SendMessageW(h, WM_SETFONT, WPARAM(fonts.Get(c.font)), FALSE);
  if (c.kind() == Kind::kRadioButton && static_cast<RadioButton&>(c).Checked())
    SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
  if (c.kind() == Kind::kCheckBox && static_cast<CheckBox&>(c).Checked())
    SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
}

void Win32Backend::Impl::Drop(PeerBase* peer) {
  auto it = peers.find(peer->control);
  if (it == peers.end() || it->second.get() != peer) return;
  if (peer->windowed()) {
    auto* w = static_cast<WindowPeer*>(peer);
    if (HWND h = w->hwnd) {
      RemoveWindowSubclass(h, ControlSubclass, kSubclassId);
      ForgetWindow(*w);
      DestroyWindow(h);
    }
  }
  modal_stack.erase(std::remove(modal_stack.begin(), modal_stack.end(), peer->control),
                    modal_stack.end());
  peers.erase(it);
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

void Win32Backend::Impl::ShowForm(WindowPeer& form, bool modal) {
  ShowWindow(form.hwnd, SW_SHOW);
  SetForegroundWindow(form.hwnd);
  SetActiveWindow(form.hwnd);
  UpdateWindow(form.hwnd);
  FixFocus(form.hwnd);
}

// ---- messages ----

bool Win32Backend::Impl::WaitAndHandle() {
  MSG msg;
  BOOL r = GetMessageW(&msg, nullptr, 0, 0);
  if (r == 0) {
    PostQuitMessage(int(msg.wParam));
    if (App()) App()->Terminate();
    return false;
  }
  if (r < 0) return false;
  Handle(msg);
  return true;
}

void Win32Backend::Impl::Handle(MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (root && FormPeerOfWindow(root)) {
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

void Win32Backend::Impl::Command(HWND child, UINT code) {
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
      if (code == EN_CHANGE && !p->setting_text)
        static_cast<Edit&>(c).UserTyped(NarrowLossy(WindowText(child)));
      return;
    default:
      return;
  }
}

LRESULT Win32Backend::Impl::ContainerMessage(WindowPeer& p, HWND h, UINT msg, WPARAM wp,
                                             LPARAM lp) {
  Control& c = *p.control;
  if (win32::PaintMessage(h, msg, wp, [&](HDC dc, const RECT& client) {
        win32::PaintContainer(dc, client, c, ctx);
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
        SetBkColor(dc, win32::Resolve(c.color));
        SetTextColor(dc, win32::Resolve(child->control->font.color));
        return LRESULT(Brush(c.color));
      }
      break;
    }
    case WM_CLOSE:
      // Main window: a termination request, nothing asked; a dialog: ends its modal loop.
      if (c.kind() == Kind::kForm) {
        static_cast<Form&>(c).Close();
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      if (p.is_main && (wp & 0xFFF0) == SC_MINIMIZE && app_window) {
        ShowWindow(app_window, SW_MINIMIZE);  // the owned windows go with the taskbar entry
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
            FixFocus(h);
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

LRESULT CALLBACK Win32Backend::Impl::ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* p = static_cast<WindowPeer*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(h, GWLP_USERDATA, LONG_PTR(p));
    if (p) p->hwnd = h;
  }
  WindowPeer* p = PeerOfWindow(h);
  if (!p || !p->control) return DefWindowProcW(h, msg, wp, lp);
  return p->impl.ContainerMessage(*p, h, msg, wp, lp);
}

LRESULT CALLBACK Win32Backend::Impl::ProgressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* p = static_cast<WindowPeer*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(h, GWLP_USERDATA, LONG_PTR(p));
    if (p) p->hwnd = h;
  }
  WindowPeer* p = PeerOfWindow(h);
  if (!p || !p->control) return DefWindowProcW(h, msg, wp, lp);
  auto& bar = static_cast<ProgressBar&>(*p->control);
  Color back = bar.Parent() ? bar.Parent()->color : clBtnFace;
  if (win32::PaintMessage(h, msg, wp, [&](HDC dc, const RECT& client) {
        win32::PaintProgress(dc, client, bar.Fraction(), win32::Resolve(back), p->impl.metrics);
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

LRESULT Win32Backend::Impl::AppMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETMINMAXINFO:
      reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = POINT{0, 0};
      return 0;
    case WM_ACTIVATE:
      // The taskbar entry hands the activation on to the wizard or its open dialog.
      if (LOWORD(wp) != WA_INACTIVE) PostMessageW(h, kActivateTarget, 0, 0);
      return 0;
    case kActivateTarget:
      if (HWND t = ActiveTarget(); t && IsWindowVisible(t) && !IsIconic(h)) SetActiveWindow(t);
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_CLOSE) {
        if (HWND m = MainWindow()) PostMessageW(m, WM_CLOSE, 0, 0);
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
      if (HWND m = MainWindow()) PostMessageW(m, WM_CLOSE, 0, 0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      if (app_window == h) app_window = nullptr;
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK Win32Backend::Impl::AppProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    SetWindowLongPtrW(h, GWLP_USERDATA,
                      LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
  }
  auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!impl) return DefWindowProcW(h, msg, wp, lp);
  return impl->AppMessage(h, msg, wp, lp);
}

LRESULT CALLBACK Win32Backend::Impl::ControlSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp,
                                                     UINT_PTR id, DWORD_PTR ref) {
  auto* p = reinterpret_cast<WindowPeer*>(ref);
  switch (msg) {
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

// ---- the backend ----

Win32Backend::Win32Backend(int dpi) : impl_(std::make_unique<Impl>(dpi)) {}
Win32Backend::~Win32Backend() = default;

void Win32Backend::Initialize() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  impl_->com_initialized = SUCCEEDED(hr);
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  impl_->RegisterClasses();
  impl_->EnsureAppWindow();
}

void Win32Backend::SetTitle(const std::string& title) {
  impl_->title = Widen(title);
  if (impl_->app_window) SetWindowTextW(impl_->app_window, impl_->title.c_str());
}

void Win32Backend::Show(Form& form) {
  if (WindowPeer* p = impl_->EnsureWindows(form)) impl_->ShowForm(*p, false);
}

void Win32Backend::Run(Form& main) {
  WindowPeer* p = impl_->EnsureWindows(main);
  if (!p) return;
  impl_->ShowForm(*p, false);
  while (App() && !App()->Terminated()) {
    if (!impl_->WaitAndHandle()) break;
  }
  // The program ends: nothing stays on the screen while it exits.
  for (HWND h : impl_->FormWindows()) ShowWindow(h, SW_HIDE);
  if (impl_->app_window) ShowWindow(impl_->app_window, SW_HIDE);
}

void Win32Backend::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      if (App()) App()->Terminate();
      return;
    }
    impl_->Handle(msg);
  }
}

void Win32Backend::ShowModal(Form& form) {
  WindowPeer* p = impl_->EnsureWindows(form);
  if (!p) return;
  HWND h = p->hwnd;
  std::vector<HWND> disabled;
  for (HWND other : impl_->FormWindows()) {
    if (other != h && IsWindowEnabled(other)) {
      EnableWindow(other, FALSE);
      disabled.push_back(other);
    }
  }
  impl_->modal_stack.push_back(&form);
  impl_->ShowForm(*p, true);
  while (!form.close_requested() && App() && !App()->Terminated()) {
    if (!impl_->WaitAndHandle()) break;
  }
  // Give the others back their input before hiding, so the activation returns to them.
  for (HWND other : disabled) {
    if (IsWindow(other)) EnableWindow(other, TRUE);
  }
  auto& stack = impl_->modal_stack;
  stack.erase(std::remove(stack.begin(), stack.end(), &form), stack.end());
  if (HWND still = impl_->HwndOf(&form)) ShowWindow(still, SW_HIDE);
  if (HWND back = impl_->ActiveTarget(); back && IsWindowVisible(back)) SetActiveWindow(back);
}

void Win32Backend::Hide(Form& form) {
  if (HWND h = impl_->HwndOf(&form)) ShowWindow(h, SW_HIDE);
}

void Win32Backend::MessageBox(Form* owner, const std::string& text, const std::string& caption,
                              MessageIcon icon) {
  HWND o = impl_->OwnerWindow(owner);
  UINT flags = MB_OK | (icon == MessageIcon::kError ? MB_ICONERROR : MB_ICONINFORMATION);
  MessageBoxW(o, Widen(text).c_str(), Widen(caption).c_str(), flags);
}

std::optional<std::string> Win32Backend::BrowseForFolder(Form* owner, const std::string& title) {
  HWND o = impl_->OwnerWindow(owner);
  // The picker disables its owner; every other window of ours waits too.
  std::vector<HWND> disabled;
  for (HWND other : impl_->FormWindows()) {
    if (other != o && IsWindowEnabled(other)) {
      EnableWindow(other, FALSE);
      disabled.push_back(other);
    }
  }
  std::wstring text = Widen(title);
  BROWSEINFOW bi = {};
  bi.hwndOwner = o;
  bi.pidlRoot = nullptr;  // the desktop
  bi.lpszTitle = text.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  for (HWND other : disabled) {
    if (IsWindow(other)) EnableWindow(other, TRUE);
  }
  if (!pidl) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  BOOL ok = SHGetPathFromIDListW(pidl, path);
  CoTaskMemFree(pidl);
  if (!ok || !path[0]) return std::nullopt;
  if (auto exact = NarrowExact(path)) return exact;
  wchar_t short_path[MAX_PATH] = {};
  DWORD n = GetShortPathNameW(path, short_path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    if (auto exact = NarrowExact(short_path)) return exact;
  }
  return std::nullopt;
}

uintptr_t Win32Backend::Handle(const Form& form) { return uintptr_t(impl_->HwndOf(&form)); }

uintptr_t Win32Backend::WindowOf(const Control& c) const { return uintptr_t(impl_->HwndOf(&c)); }

uintptr_t Win32Backend::ApplicationWindow() const { return uintptr_t(impl_->app_window); }

int Win32Backend::Dpi() const { return impl_->metrics.dpi; }

}  // namespace vcl

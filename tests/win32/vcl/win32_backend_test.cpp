// The Windows side of the form layer under the real system: the windows a form gets, how they
// are laid out at the screen's density, what is painted, and how clicks and keys reach handlers.
// CW_DPI (set for the whole prefix by the test runner) says the density to expect.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "vcl/vcl.h"
#include "platform/win32/text1252.h"
#include "vcl/win32/win32_backend.h"

namespace {

using namespace vcl;

int ExpectedDpi() {
  const char* v = std::getenv("CW_DPI");
  return v && *v ? std::atoi(v) : 96;
}

HWND H(uintptr_t h) { return reinterpret_cast<HWND>(h); }

std::wstring ClassOf(HWND h) {
  wchar_t name[64] = {};
  GetClassNameW(h, name, 64);
  return name;
}

std::wstring TextOf(HWND h) {
  wchar_t text[256] = {};
  GetWindowTextW(h, text, 256);
  return text;
}

std::wstring NameOf(HWND h) {
  auto atom = ATOM(UINT_PTR(GetPropW(h, L"CwName")));
  wchar_t name[128] = {};
  if (atom) GlobalGetAtomNameW(atom, name, 128);
  return name;
}

// A control's rectangle inside the form's client area, in device pixels.
RECT PlaceInForm(HWND control, HWND form) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// What the form's client area shows, as 0x00RRGGBB pixels.
struct Capture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  COLORREF At(int x, int y) const {
    uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
};

// `redraw` false: what is on the screen now, with nothing painted first.
Capture Grab(HWND form, bool redraw = true) {
  if (redraw) RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT rc;
  GetClientRect(form, &rc);
  Capture c;
  c.width = rc.right;
  c.height = rc.bottom;
  HDC screen = GetDC(form);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = c.width;
  bi.bmiHeader.biHeight = -c.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, c.width, c.height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  c.pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + c.width * c.height);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(form, screen);
  return c;
}

::testing::AssertionResult Near(COLORREF got, COLORREF want, int tolerance) {
  int dr = abs(GetRValue(got) - GetRValue(want)), dg = abs(GetGValue(got) - GetGValue(want)),
      db = abs(GetBValue(got) - GetBValue(want));
  if (dr <= tolerance && dg <= tolerance && db <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got RGB(" << int(GetRValue(got)) << "," << int(GetGValue(got)) << ","
         << int(GetBValue(got)) << ") want RGB(" << int(GetRValue(want)) << ","
         << int(GetGValue(want)) << "," << int(GetBValue(want)) << ")";
}

// One of each control, on a page of a page control, as the wizard builds its windows.
struct TestForm : Form {
  PageControl pages{this, "PageControl1"};
  TabSheet page1{&pages, "TabSheet1"};
  TabSheet page2{&pages, "TabSheet2"};
  Image banner{&page1, "Image1"};
  Label title{&page1, "LabelTitre1"};
  Bevel rule{&page1, "Bevel10"};
  Label maker{&page1, "LabelBrand1"};
  Image icon{&page1, "Image3"};
  Button cancel{&page1, "AbordButton1"};  // made early: the windows still follow the tab order
  RadioButton english{&page1, "RadioButton1"};
  RadioButton french{&page1, "RadioButton2"};
  CheckBox shortcut{&page1, "CheckBox3"};
  Edit folder{&page1, "EditFolder"};
  Memo licence{&page1, "Memo1"};
  ProgressBar bar{&page1, "AdvProgressBar1"};
  Button next{&page1, "NextButton1"};
  Button other_page{&page2, "NextButton2"};

  TestForm() : Form("frmPrincip") {
    client_width = 576;
    client_height = 380;
    SetCaption("Installation de Glimmerfold version 3.2 DÉMO");
    pages.SetBounds({0, 0, 576, 380});
    page1.SetBounds({4, 6, 568, 370});
    page2.SetBounds({4, 6, 568, 370});
    banner.SetBounds({0, 0, 64, 20});
    banner.picture = Picture::kBanner;
    title.SetBounds({2, 2, 100, 13});
    title.SetCaption("Langue");
    title.transparent = true;
    title.font.bold = true;
    rule.SetBounds({0, 100, 568, 50});
    maker.SetBounds({24, 95, 60, 13});
    maker.auto_size = false;
    maker.SetCaption("i");
    maker.font.color = cl3DDkShadow;
    icon.SetBounds({200, 10, 32, 32});
    icon.picture = Picture::kInfoIcon;
    english.SetBounds({48, 184, 145, 17});
    english.SetCaption("English");
    english.tab_order = 0;
    french.SetBounds({48, 248, 145, 17});
    french.SetCaption("Français");
    french.tab_order = 1;
    shortcut.SetBounds({300, 184, 200, 17});
    shortcut.SetCaption("Créer un raccourci");
    shortcut.SetChecked(true);
    folder.SetBounds({136, 128, 393, 21});
    folder.SetText("C:\\Program Files\\Vantorel\\Glimmerfold");
    folder.SetEnabled(false);
    licence.SetBounds({300, 210, 200, 60});
    licence.SetText("Licence\r\nlignes");
    bar.SetBounds({80, 160, 200, 17});
    bar.SetMax(100);
    next.SetBounds({400, 334, 75, 25});
    next.SetCaption("&Suivant >");
    next.SetEnabled(false);
    next.tab_order = 2;
    cancel.SetBounds({480, 334, 75, 25});
    cancel.SetCaption("Annuler");
    cancel.tab_order = 3;
    other_page.SetBounds({392, 334, 75, 25});
    other_page.SetCaption("Next >");
    pages.SetActivePage(&page1);
  }
};

struct Dialog : Form {
  Panel panel{this, "Panel"};
  Button yes{&panel, "YesButton"};
  Dialog() : Form("InfoForm") {
    client_width = 449;
    client_height = 161;
    border = BorderStyle::kDialog;
    SetCaption("Information");
    panel.SetBounds({0, 0, 449, 161});
    panel.bevel_lowered = true;
    yes.SetBounds({272, 126, 75, 25});
    yes.SetCaption("Oui");
    yes.tab_order = 0;
  }
};

struct Win32Forms : ::testing::Test {
  Win32Backend backend;
  Application app{backend};
  TestForm form;
  Dialog dialog;
  int dpi = ExpectedDpi();

  int S(int v) const { return MulDiv(v, dpi, 96); }
  HWND W(const Control& c) const { return H(backend.WindowOf(c)); }

  void SetUp() override {
    app.Initialize();
    app.SetTitle("Glimmerfold DEMO installation");
    app.CreateForm(form);
    app.CreateForm(dialog);
  }
  void Open() {
    backend.Show(form);
    app.ProcessMessages();
  }
};

TEST_F(Win32Forms, EachControlIsARealWindowWithItsTextStateAndScaledPlace) {
  Open();
  ASSERT_EQ(backend.Dpi(), dpi);
  HWND main = W(form);
  ASSERT_TRUE(main);
  EXPECT_EQ(TextOf(main), L"Installation de Glimmerfold version 3.2 D\u00C9MO");
  LONG style = GetWindowLongW(main, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME));
  HMENU menu = GetSystemMenu(main, FALSE);
  for (auto [command, text] : {std::pair<UINT, const wchar_t*>{SC_MINIMIZE, L"Mi&nimize"},
                               {SC_MAXIMIZE, L"Ma&ximize/Restore"},
                               {SC_CLOSE, L"&Close"}}) {
    wchar_t got[64] = {};
    GetMenuStringW(menu, command, got, 64, MF_BYCOMMAND);
    EXPECT_STREQ(got, text);
  }
  RECT client;
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, S(576));
  EXPECT_EQ(client.bottom, S(380));

  // The taskbar entry: the application window, titled with the application title, owns the form.
  HWND app_window = H(backend.ApplicationWindow());
  EXPECT_EQ(GetWindow(main, GW_OWNER), app_window);
  EXPECT_EQ(TextOf(app_window), L"Glimmerfold DEMO installation");

  struct Expect {
    const Control* control;
    const wchar_t* cls;
    const wchar_t* text;
    bool enabled;
    Rect place;  // inside the form's client area, at 96 dpi
  };
  const Expect rows[] = {
      {&form.english, L"Button", L"English", true, {52, 190, 145, 17}},
      {&form.french, L"Button", L"Fran\u00E7ais", true, {52, 254, 145, 17}},
      {&form.shortcut, L"Button", L"Cr\u00E9er un raccourci", true, {304, 190, 200, 17}},
      {&form.folder, L"Edit", L"C:\\Program Files\\Vantorel\\Glimmerfold", false,
       {140, 134, 393, 21}},
      {&form.licence, L"Edit", L"Licence\r\nlignes", true, {304, 216, 200, 60}},
      {&form.bar, L"CwProgressBar", L"", true, {84, 166, 200, 17}},
      {&form.next, L"Button", L"&Suivant >", false, {404, 340, 75, 25}},
      {&form.cancel, L"Button", L"Annuler", true, {484, 340, 75, 25}},
  };
  for (const Expect& e : rows) {
    HWND h = W(*e.control);
    ASSERT_TRUE(h) << e.control->Name();
    EXPECT_EQ(ClassOf(h), e.cls) << e.control->Name();  // classes compare case-insensitively
    EXPECT_EQ(TextOf(h), e.text) << e.control->Name();
    EXPECT_EQ(NameOf(h), std::wstring(e.control->Name().begin(), e.control->Name().end()));
    EXPECT_EQ(bool(IsWindowEnabled(h)), e.enabled) << e.control->Name();
    EXPECT_TRUE(IsWindowVisible(h)) << e.control->Name();
    RECT r = PlaceInForm(h, main);
    EXPECT_EQ(r.left, S(e.place.left)) << e.control->Name();
    EXPECT_EQ(r.top, S(e.place.top)) << e.control->Name();
    EXPECT_EQ(r.right - r.left, S(e.place.left + e.place.width) - S(e.place.left))
        << e.control->Name();
    EXPECT_EQ(r.bottom - r.top, S(e.place.top + e.place.height) - S(e.place.top))
        << e.control->Name();
  }
  // Tab stops lie in the window order that the dialog manager's Tab key follows.
  std::vector<std::wstring> stops;
  for (HWND h = GetWindow(W(form.page1), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP) stops.push_back(NameOf(h));
  }
  EXPECT_EQ(stops, (std::vector<std::wstring>{L"RadioButton1", L"RadioButton2", L"NextButton1",
                                              L"AbordButton1"}));
  EXPECT_EQ(SendMessageW(W(form.shortcut), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(W(form.english), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_TRUE(GetWindowLongW(W(form.licence), GWL_STYLE) & ES_READONLY);

  // Only the active page shows; switching pages and changing the model follow at once.
  EXPECT_FALSE(IsWindowVisible(W(form.other_page)));
  form.pages.SetActivePage(&form.page2);
  EXPECT_TRUE(IsWindowVisible(W(form.other_page)));
  EXPECT_FALSE(IsWindowVisible(W(form.cancel)));
  form.next.SetEnabled(true);
  form.cancel.SetCaption("Cancel");
  EXPECT_TRUE(IsWindowEnabled(W(form.next)));
  EXPECT_EQ(TextOf(W(form.cancel)), L"Cancel");

  // The font follows the density: 8 points.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(W(form.cancel), WM_GETFONT, 0, 0));
  LOGFONTW lf = {};
  ASSERT_TRUE(GetObjectW(font, sizeof(lf), &lf));
  EXPECT_EQ(lf.lfHeight, -MulDiv(8, dpi, 72));
}

TEST_F(Win32Forms, ProgressBarIsAGradientInAGreyRoundedBorderOnWhite) {
  form.bar.SetPosition(50);
  Open();
  Capture c = Grab(W(form));
  RECT bar = PlaceInForm(W(form.bar), W(form));
  int mid_y = (bar.top + bar.bottom) / 2;
  int inner_left = bar.left + std::max(2, S(2)), inner_right = bar.right - std::max(2, S(2));
  int fill_end = inner_left + (inner_right - inner_left) / 2;
  EXPECT_TRUE(Near(c.At(bar.left, mid_y), RGB(128, 128, 128), 0)) << "left border";
  EXPECT_TRUE(Near(c.At(bar.right - 1, mid_y), RGB(128, 128, 128), 0)) << "right border";
  EXPECT_TRUE(Near(c.At((bar.left + bar.right) / 2, bar.top), RGB(128, 128, 128), 0)) << "top";
  EXPECT_TRUE(Near(c.At(inner_left, mid_y), RGB(145, 72, 0), 0)) << "gradient start";
  EXPECT_TRUE(Near(c.At(fill_end - 1, mid_y), RGB(255, 151, 47), 0)) << "gradient end";
  EXPECT_TRUE(Near(c.At(fill_end + 3, mid_y), RGB(255, 255, 255), 0)) << "unfilled part";
  // The colours do not depend on the level: full, the same two ends.
  form.bar.SetPosition(100);
  form.bar.Repaint();
  c = Grab(W(form));
  EXPECT_TRUE(Near(c.At(inner_left, mid_y), RGB(145, 72, 0), 0));
  EXPECT_TRUE(Near(c.At(inner_right - 1, mid_y), RGB(255, 151, 47), 0));
}

TEST_F(Win32Forms, RepaintOfTheFormShowsAChangedLabelWithoutTheMessageLoop) {
  Open();
  Grab(W(form));
  const int ox = S(4), oy = S(6);
  const COLORREF ink = GetSysColor(COLOR_3DDKSHADOW);
  // Where the one-letter caption left button face, the long one puts letters.
  const auto inked = [&](const Capture& c) {
    int n = 0;
    for (int y = oy + S(95); y < oy + S(108); ++y) {
      for (int x = ox + S(40); x < ox + S(84); ++x) n += Near(c.At(x, y), ink, 8) ? 1 : 0;
    }
    return n;
  };
  form.maker.SetCaption("MMMMMMMMMM");
  EXPECT_EQ(inked(Grab(W(form), false)), 0) << "painted before anyone asked";
  form.Repaint();
  EXPECT_GT(inked(Grab(W(form), false)), 0) << "the change is not on the screen";
}

TEST_F(Win32Forms, PicturesAreDecodedAndTheMakerLabelBreaksTheRule) {
  Open();
  Capture c = Grab(W(form));
  int ox = S(4), oy = S(6);  // the page's place in the form
  // The JPEG: its left half red, its right half blue, drawn at the density's size.
  EXPECT_TRUE(Near(c.At(ox + S(16), oy + S(15)), RGB(220, 40, 40), 40));
  EXPECT_TRUE(Near(c.At(ox + S(48), oy + S(15)), RGB(40, 40, 220), 40));
  // The transparent title shows the picture around its letters; the icon is drawn.
  EXPECT_TRUE(Near(c.At(ox + S(60), oy + S(3)), RGB(40, 40, 220), 40));
  EXPECT_TRUE(Near(c.At(ox + S(216), oy + S(26)), RGB(30, 160, 60), 8));

  // The rule's lowered line runs along the bevel's top edge, but not through the opaque label.
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  int line = oy + S(100);
  EXPECT_TRUE(Near(c.At(ox + S(10), line), shadow, 0));
  EXPECT_TRUE(Near(c.At(ox + S(10), line + 1), light, 0));
  EXPECT_TRUE(Near(c.At(ox + S(200), line), shadow, 0));
  EXPECT_TRUE(Near(c.At(ox + S(80), line), face, 0)) << "under the label's right part";
  EXPECT_TRUE(Near(c.At(ox + S(80), line + 1), face, 0));
}

// Bold reads bold at every density, the large title too: the struck-twice letters of a stand-in
// face, or the bitmap face's own bold, put clearly more ink down than the regular ones, and the
// letters stay as close together as the regular ones (no spread-apart scaled bitmap).
TEST(Win32Fonts, BoldLabelsAreBolderThanRegularOnesAtEveryDensity) {
  struct Labels : Form {
    Label regular{this, "Label1"}, bold{this, "Label2"}, large{this, "Label3"},
        large_bold{this, "Label4"};
    Labels() : Form("frmPrincip") {
      client_width = 400;
      client_height = 160;
      int top = 8;
      for (Label* l : {&regular, &bold, &large, &large_bold}) {
        l->SetBounds({8, top, 0, 0});
        l->SetCaption("Installation de Glimmerfold");
        top += 36;
      }
      bold.font.bold = large_bold.font.bold = true;
      large.font.points = large_bold.font.points = 12;
    }
  };
  Win32Backend backend;
  Application app{backend};
  Labels form;
  app.Initialize();
  app.CreateForm(form);
  backend.Show(form);
  app.ProcessMessages();
  const int dpi = ExpectedDpi();
  Capture c = Grab(H(backend.WindowOf(form)));
  // Dark pixels, and the span of columns that have any, in the band of one label.
  struct Ink {
    int pixels = 0, left = -1, right = -1;
  };
  const auto ink = [&](int band) {
    Ink k;
    for (int y = MulDiv(8 + 36 * band, dpi, 96); y < MulDiv(8 + 36 * band + 30, dpi, 96); ++y) {
      for (int x = 0; x < c.width; ++x) {
        COLORREF p = c.At(x, y);
        if (GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 96) {
          ++k.pixels;
          if (k.left < 0 || x < k.left) k.left = x;
          if (x > k.right) k.right = x;
        }
      }
    }
    return k;
  };
  const Ink regular = ink(0), bold = ink(1), large = ink(2), large_bold = ink(3);
  ASSERT_GT(regular.pixels, 0);
  EXPECT_GT(bold.pixels, regular.pixels * 5 / 4) << "bold is not bold at " << dpi << " dpi";
  EXPECT_GT(large_bold.pixels, large.pixels * 5 / 4) << "the large title is not bold";
  EXPECT_GT(large.pixels, regular.pixels) << "the large text is no larger";
  const int span = regular.right - regular.left, bold_span = bold.right - bold.left;
  const int large_span = large.right - large.left, large_bold_span = large_bold.right - large_bold.left;
  EXPECT_LT(bold_span, span * 5 / 4) << "bold letters spread apart";
  EXPECT_LT(large_bold_span, large_span * 5 / 4) << "large bold letters spread apart";
  // The large text is 12 points, half as large again as the 8-point text, give or take.
  EXPECT_GT(large_span, span * 5 / 4);
  EXPECT_LT(large_span, span * 2);
  EXPECT_LT(large_bold_span, span * 2) << "large bold letters spread apart";
}

TEST_F(Win32Forms, ClicksAndKeysReachTheHandlersTheModelAllows) {
  std::vector<std::string> ran;
  for (Control* c : std::vector<Control*>{&form.english, &form.french, &form.shortcut, &form.next,
                                          &form.cancel}) {
    Control* self = c;
    c->OnClick = [&ran, self](Control&) { ran.push_back(self->Name()); };
  }
  Open();
  // Focus arriving by keyboard does not choose a language.
  SetFocus(W(form.english));
  app.ProcessMessages();
  EXPECT_FALSE(form.english.Checked());

  PostMessageW(W(form.french), BM_CLICK, 0, 0);
  PostMessageW(W(form.next), BM_CLICK, 0, 0);  // disabled: never arrives
  PostMessageW(W(form.shortcut), BM_CLICK, 0, 0);
  app.ProcessMessages();
  EXPECT_TRUE(form.french.Checked());
  EXPECT_EQ(SendMessageW(W(form.french), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_FALSE(form.shortcut.Checked());
  EXPECT_EQ(SendMessageW(W(form.shortcut), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  form.english.SetChecked(true);  // the model drives the window
  EXPECT_EQ(SendMessageW(W(form.french), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(ran, (std::vector<std::string>{"RadioButton2", "CheckBox3", "RadioButton1"}));

  // Tab follows the tab order, skipping what is disabled, and choosing nothing on its way.
  form.english.SetChecked(false);
  form.french.SetChecked(false);
  ran.clear();
  SetFocus(W(form.french));
  PostMessageW(W(form.french), WM_KEYDOWN, VK_TAB, 0);
  app.ProcessMessages();
  EXPECT_EQ(GetFocus(), W(form.cancel));  // NextButton1 is disabled
  EXPECT_FALSE(form.english.Checked() || form.french.Checked());
  EXPECT_TRUE(ran.empty());

  // Enter presses the focused button; Escape does nothing.
  ran.clear();
  SetFocus(W(form.cancel));
  PostMessageW(W(form.cancel), WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(W(form.cancel), WM_KEYDOWN, VK_RETURN, 0);
  app.ProcessMessages();
  EXPECT_EQ(ran, std::vector<std::string>{"AbordButton1"});

  // Typing in the folder box reaches the model as Windows-1252 text.
  form.folder.SetEnabled(true);
  SendMessageW(W(form.folder), WM_SETTEXT, 0, LPARAM(L"D:\\\u00C7a"));
  EXPECT_EQ(form.folder.Text(), "D:\\\xC7" "a");
}

// The licence page's keyboard: a read-only memo lets Tab, Shift+Tab and Ctrl+Tab go on along the
// tab order (two memos in one place, one hidden), so the licence can be accepted by keys alone.
struct AgreementForm : Form {
  PageControl pages{this, "PageControl1"};
  TabSheet page{&pages, "TabSheet5"};
  Memo french{&page, "Memo2"};
  Memo english{&page, "Memo1"};
  RadioButton accept{&page, "RadioButton3"};
  RadioButton decline{&page, "RadioButton4"};
  Button previous{&page, "PreviousButton2"};
  Button next{&page, "NextButton3"};
  Button cancel{&page, "AbordButton3"};
  AgreementForm() : Form("frmPrincip") {
    client_width = 576;
    client_height = 380;
    pages.SetBounds({0, 0, 576, 380});
    page.SetBounds({4, 6, 568, 370});
    int order = 0;
    for (Memo* m : {&french, &english}) {
      m->SetBounds({56, 80, 473, 161});
      m->SetText("Licence\r\n\tlignes");
      m->tab_order = order++;
    }
    french.SetVisible(false);
    int top = 257;
    for (RadioButton* r : {&accept, &decline}) {
      r->SetBounds({56, top, 225, 17});
      r->SetCaption(r == &accept ? "I accept" : "I decline");
      r->tab_order = order++;
      top += 31;
    }
    int left = 312;
    for (Button* b : {&previous, &next, &cancel}) {
      b->SetBounds({left, 334, 75, 25});
      b->tab_order = order++;
      left += 80;
    }
    next.SetEnabled(false);
    pages.SetActivePage(&page);
  }
};

TEST(Win32Keyboard, TabShiftTabAndCtrlTabLeaveAReadOnlyMemo) {
  Win32Backend backend;
  Application app{backend};
  AgreementForm form;
  app.Initialize();
  app.CreateForm(form);
  backend.Show(form);
  app.ProcessMessages();
  const auto w = [&](const Control& c) { return H(backend.WindowOf(c)); };
  // Posted keys do not move the keyboard's state: set Shift and Ctrl as a person holds them.
  const auto press = [&](const Control& at, bool shift, bool ctrl) {
    SetFocus(w(at));
    BYTE keys[256] = {};
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
    PostMessageW(w(at), WM_KEYDOWN, VK_TAB, 0);
    PostMessageW(w(at), WM_KEYUP, VK_TAB, 0xC0000001);
    app.ProcessMessages();
    BYTE none[256] = {};
    SetKeyboardState(none);
    return GetFocus();
  };
  struct Case {
    const char* keys;
    bool shift, ctrl;
    const Control* to;
  };
  const Case cases[] = {
      {"Tab", false, false, &form.accept},
      {"Shift+Tab", true, false, &form.cancel},  // round past the end of the order
      {"Ctrl+Tab", false, true, &form.accept},
      {"Ctrl+Shift+Tab", true, true, &form.cancel},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(press(form.english, c.shift, c.ctrl), w(*c.to)) << c.keys;
    EXPECT_EQ(TextOf(w(form.english)), L"Licence\r\n\tlignes") << c.keys << " typed into it";
  }
  // And back into it: Shift+Tab from the first radio button, Tab from Cancel.
  EXPECT_EQ(press(form.accept, true, false), w(form.english));
  EXPECT_EQ(press(form.cancel, false, false), w(form.english));
  EXPECT_FALSE(form.accept.Checked() || form.decline.Checked());
  // Arrows still scroll the memo: the keyboard reaches it for everything but Tab.
  EXPECT_TRUE(SendMessageW(w(form.english), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
}

// A disabled form takes no input at all, whatever way it comes (clicks, keys, typing, closing),
// and keeps painting; enabled again, it takes input as before.
TEST_F(Win32Forms, ADisabledFormTakesNoInputAndKeepsPainting) {
  std::vector<std::string> ran;
  for (Control* c : std::vector<Control*>{&form.french, &form.shortcut, &form.cancel}) {
    Control* self = c;
    c->OnClick = [&ran, self](Control&) { ran.push_back(self->Name()); };
  }
  form.folder.SetEnabled(true);
  Open();
  SetFocus(W(form.cancel));
  form.SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(W(form)));

  PostMessageW(W(form.french), BM_CLICK, 0, 0);
  PostMessageW(W(form.shortcut), BM_CLICK, 0, 0);
  PostMessageW(W(form.cancel), WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(W(form.cancel), WM_KEYDOWN, VK_SPACE, 0);
  PostMessageW(W(form.cancel), WM_KEYUP, VK_SPACE, 0);
  PostMessageW(W(form.folder), WM_CHAR, L'X', 1);
  PostMessageW(W(form), WM_CLOSE, 0, 0);
  PostMessageW(W(form), WM_SYSCOMMAND, SC_CLOSE, 0);
  PostMessageW(H(backend.ApplicationWindow()), WM_CLOSE, 0, 0);  // the taskbar entry's Close
  app.ProcessMessages();
  SendMessageW(W(form.folder), WM_SETTEXT, 0, LPARAM(L"D:\\Elsewhere"));
  InvalidateRect(W(form), nullptr, FALSE);
  app.ProcessMessages();
  RECT unpainted;
  EXPECT_FALSE(GetUpdateRect(W(form), &unpainted, FALSE)) << "the form must still paint";
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(form.french.Checked());
  EXPECT_EQ(SendMessageW(W(form.french), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_TRUE(form.shortcut.Checked());
  EXPECT_EQ(form.folder.Text(), "C:\\Program Files\\Vantorel\\Glimmerfold");
  EXPECT_EQ(TextOf(W(form.folder)), L"C:\\Program Files\\Vantorel\\Glimmerfold")
      << "refused typing must leave the box as the model has it";
  EXPECT_FALSE(app.Terminated());

  form.SetEnabled(true);
  EXPECT_TRUE(IsWindowEnabled(W(form)));
  EXPECT_EQ(GetFocus(), W(form.cancel)) << "the keyboard must find the form as it left it";
  PostMessageW(W(form.cancel), BM_CLICK, 0, 0);
  app.ProcessMessages();
  SendMessageW(W(form.folder), WM_SETTEXT, 0, LPARAM(L"D:\\Elsewhere"));
  EXPECT_EQ(ran, std::vector<std::string>{"AbordButton1"});
  EXPECT_EQ(form.folder.Text(), "D:\\Elsewhere");
  PostMessageW(W(form), WM_CLOSE, 0, 0);
  app.ProcessMessages();
  EXPECT_TRUE(app.Terminated());
}

// Minimising the wizard minimises the taskbar entry, which takes the wizard with it.
TEST_F(Win32Forms, MinimiseGoesThroughTheTaskbarEntry) {
  Open();
  HWND app_window = H(backend.ApplicationWindow());
  PostMessageW(W(form), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  app.ProcessMessages();
  EXPECT_TRUE(IsIconic(app_window));
  EXPECT_FALSE(IsWindowVisible(W(form)));
  PostMessageW(app_window, WM_SYSCOMMAND, SC_RESTORE, 0);
  app.ProcessMessages();
  EXPECT_FALSE(IsIconic(app_window));
  EXPECT_TRUE(IsWindowVisible(W(form)));
  EXPECT_FALSE(app.Terminated());
}

// Plays the user of a system dialog (message box, folder picker) from another thread: waits for
// it, notes what it shows and whether the wizard accepts input meanwhile, then answers.
struct SystemDialogUser {
  HWND wizard = nullptr;
  std::function<void(HWND)> answer;
  std::wstring caption;
  std::vector<std::wstring> texts;
  bool wizard_enabled = true;
  bool found = false;

  static BOOL CALLBACK Child(HWND h, LPARAM self) {
    reinterpret_cast<SystemDialogUser*>(self)->texts.push_back(TextOf(h));
    return TRUE;
  }
  static DWORD WINAPI Run(void* param) {
    auto* self = static_cast<SystemDialogUser*>(param);
    for (int i = 0; i < 1000 && !self->found; ++i) {  // up to about 20 s
      HWND d = FindWindowW(L"#32770", nullptr);
      if (d && GetWindowThreadProcessId(d, nullptr) != GetCurrentThreadId() && IsWindowVisible(d)) {
        Sleep(200);  // let it finish setting itself up
        self->found = true;
        self->caption = TextOf(d);
        EnumChildWindows(d, Child, LPARAM(self));
        self->wizard_enabled = IsWindowEnabled(self->wizard);
        self->answer(d);
        break;
      }
      Sleep(20);
    }
    return 0;
  }
  template <class F>
  void During(F&& f) {
    HANDLE t = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    f();
    WaitForSingleObject(t, 30000);
    CloseHandle(t);
  }
  bool Shows(const std::wstring& text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

TEST_F(Win32Forms, ErrorReportIsASystemBoxOverTheWizardWithTheTitle) {
  Open();
  SystemDialogUser user;
  user.wizard = W(form);
  user.answer = [](HWND d) { PostMessageW(d, WM_COMMAND, IDOK, 0); };
  form.cancel.OnClick = [](Control&) { throw std::runtime_error("Fichier introuvable : été"); };
  user.During([&] { form.cancel.Click(); });
  ASSERT_TRUE(user.found);
  EXPECT_EQ(user.caption, L"Glimmerfold DEMO installation");
  EXPECT_TRUE(user.Shows(L"Fichier introuvable : \u00E9t\u00E9"));
  EXPECT_FALSE(user.wizard_enabled);
  EXPECT_TRUE(IsWindowEnabled(W(form)));
}

// A failure report's long names (100 characters of wide letters) keep the box inside the screen
// at every density: each line fits the box's text, a word too wide for it cut in the middle, its
// file name kept; a long sentence is left whole for the box to break between its words.
TEST_F(Win32Forms, MessageBoxWithLongNamesStaysInsideTheScreen) {
  static const char kProse[] =
      "Le dossier d'installation doit \xEAtre un chemin complet avec sa lettre de lecteur, par "
      "exemple C:\\Program Files\\Glimmerfold. Entrez un chemin complet ou cliquez sur Parcourir.";
  Open();
  const std::string wide_name = "C:\\Program Files\\" + std::string(78, 'W') + "\\glimfold.dat";
  const std::string report = "These files could not be installed:\n" + wide_name + "\n" +
                             "D:\\" + std::string(92, 'M') + ".exe\nC:\\short.txt\n" + kProse;
  RECT work{}, box{};
  std::vector<std::wstring> lines;
  int text_width = 0, widest_line = 0, text_room = 0, text_height = 0;
  SystemDialogUser user;
  user.wizard = W(form);
  user.answer = [&](HWND d) {
    GetWindowRect(d, &box);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(d, MONITOR_DEFAULTTOPRIMARY), &mi);
    work = mi.rcWork;
    HWND text = GetDlgItem(d, 0xFFFF);  // the message box's text
    RECT client;
    GetClientRect(text, &client);
    text_width = client.right;
    text_room = client.bottom;
    std::wstring all(size_t(GetWindowTextLengthW(text)) + 1, L'\0');
    all.resize(size_t(GetWindowTextW(text, all.data(), int(all.size()))));
    HDC dc = GetDC(text);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(text, WM_GETFONT, 0, 0)));
    // As the box's text draws itself: broken between words within its width.
    RECT need{0, 0, client.right, 0};
    DrawTextW(dc, all.c_str(), -1, &need, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    widest_line = need.right;
    text_height = need.bottom;
    for (size_t at = 0; at <= all.size();) {
      size_t end = std::min(all.find(L'\n', at), all.size());
      lines.push_back(all.substr(at, end - at));
      at = end + 1;
    }
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  };
  user.During([&] { app.MessageBox(report, "Error", MessageIcon::kError); });
  ASSERT_TRUE(user.found);
  EXPECT_GE(box.left, work.left);
  EXPECT_LE(box.right, work.right);
  EXPECT_LE(widest_line, text_width) << "a line is clipped at the box's right edge";
  EXPECT_LE(text_height, text_room) << "lines are cut off at the box's bottom";
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], L"These files could not be installed:");
  EXPECT_EQ(lines[1].substr(0, 3), L"C:\\");
  EXPECT_NE(lines[1].find(L"..."), std::wstring::npos);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 13), L"\\glimfold.dat");
  EXPECT_NE(lines[2].find(L"..."), std::wstring::npos);
  EXPECT_EQ(lines[3], L"C:\\short.txt");
  EXPECT_EQ(lines[4], platform::Widen(kProse));
}

TEST_F(Win32Forms, FolderPickerReturnsTheChosenPathAndNothingOnCancel) {
  Open();
  backend.Show(dialog);  // a second window of ours, which must wait too
  backend.Hide(dialog);
  for (bool pick : {true, false}) {
    SystemDialogUser user;
    user.wizard = W(form);
    user.answer = [pick](HWND d) {
      if (pick) {
        SendMessageW(d, BFFM_SETSELECTIONW, TRUE, LPARAM(L"C:\\windows"));
        Sleep(200);
        PostMessageW(d, WM_COMMAND, IDOK, 0);
      } else {
        PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
      }
    };
    std::optional<std::string> got;
    user.During([&] { got = backend.BrowseForFolder(&form, "Rechercher un dossier"); });
    ASSERT_TRUE(user.found);
    EXPECT_TRUE(user.Shows(L"Rechercher un dossier"));
    EXPECT_FALSE(user.wizard_enabled);
    EXPECT_TRUE(IsWindowEnabled(W(form)));
    EXPECT_TRUE(IsWindowEnabled(W(dialog)));
    if (pick) {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, got->c_str(), -1, "C:\\windows",
                               -1),
                CSTR_EQUAL)
          << *got;
    } else {
      EXPECT_FALSE(got.has_value());
    }
  }
}

TEST_F(Win32Forms, ModalDialogBlocksTheMainWindowAndTheLoopEndsOnClose) {
  bool main_enabled_in_dialog = true;
  dialog.yes.OnClick = [&](Control&) {
    main_enabled_in_dialog = IsWindowEnabled(W(form));
    dialog.Close();
  };
  form.cancel.OnClick = [&](Control&) {
    dialog.ShowModal();
    PostMessageW(W(form), WM_CLOSE, 0, 0);  // the close box: ends the program
  };
  Open();
  backend.Show(dialog);  // make its windows, so the test can post to its button
  backend.Hide(dialog);
  PostMessageW(W(form.cancel), BM_CLICK, 0, 0);
  PostMessageW(W(dialog.yes), BM_CLICK, 0, 0);
  app.Run();
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(main_enabled_in_dialog);
  EXPECT_FALSE(IsWindowVisible(W(dialog)));
  EXPECT_TRUE(IsWindowEnabled(W(form)));
  EXPECT_EQ(GetWindow(W(dialog), GW_OWNER), W(form));
  RECT client;
  GetClientRect(W(dialog), &client);
  EXPECT_EQ(client.right, S(449));
  EXPECT_FALSE(GetWindowLongW(W(dialog), GWL_STYLE) & WS_MINIMIZEBOX);
}

}  // namespace

int main(int argc, char** argv) {
  SetProcessDPIAware();  // as the installer's manifest declares
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

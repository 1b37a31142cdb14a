// Places and sizes of the windowed controls, as the window description gives them at 96 dpi and
// scaled in proportion at the screen's density. The page's own origin inside the window is the
// form layer's choice, so places are measured from a control of the same page.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/e2e/scenarios/session.h"

namespace e2e {
namespace {

struct Place {
  const wchar_t* text;  // the control, found by its English text
  int x, y, w, h;       // at 96 dpi, inside the page
};

int Scaled(int v) { return int(std::lround(v * ScreenDpi() / 96.0)); }

// Every control of `places` stands where the table says relative to the first one.
void ExpectPlaces(Session& s, const char* page, const std::vector<Place>& places) {
  SCOPED_TRACE(page);
  const Place& ref = places.front();
  Box origin = BoxIn(s.Button(ref.text), s.main());
  for (const Place& p : places) {
    SCOPED_TRACE(Utf8(p.text));
    HWND w = p.text[0] == L'\0' ? s.FolderBox() : FindChild(s.main(), p.text);
    ASSERT_NE(w, nullptr);
    Box b = BoxIn(w, s.main());
    // Each measure is scaled and rounded on its own: allow one pixel either way.
    EXPECT_NEAR(b.x - origin.x, Scaled(p.x) - Scaled(ref.x), 1);
    EXPECT_NEAR(b.y - origin.y, Scaled(p.y) - Scaled(ref.y), 1);
    EXPECT_NEAR(b.w, Scaled(p.w), 1);
    EXPECT_NEAR(b.h, Scaled(p.h), 1);
  }
}

// Controls of a dialog, in its client area.
void ExpectDialog(HWND dialog, int cw, int ch, const std::vector<Place>& places) {
  Box client = ClientBox(dialog);
  EXPECT_NEAR(client.w, Scaled(cw), 1);
  EXPECT_NEAR(client.h, Scaled(ch), 1);
  for (const Place& p : places) {
    SCOPED_TRACE(Utf8(p.text));
    HWND w = FindChild(dialog, p.text, L"Button");
    ASSERT_NE(w, nullptr);
    Box b = BoxIn(w, dialog);
    EXPECT_NEAR(b.x, Scaled(p.x), 1);
    EXPECT_NEAR(b.y, Scaled(p.y), 1);
    EXPECT_NEAR(b.w, Scaled(p.w), 1);
    EXPECT_NEAR(b.h, Scaled(p.h), 1);
  }
}

TEST(Layout, ControlsStandWhereTheWindowDescriptionPutsThem) {
  const LangTexts& t = TextsOf(Lang::kEnglish);
  Session s(InstallerPath(L"empty.exe"));
  const int dpi = ScreenDpi();
  RecordProperty("dpi", dpi);
  if (!Env(L"CW_DPI").empty()) {
    EXPECT_EQ(dpi, _wtoi(Env(L"CW_DPI").c_str())) << "the screen density was not applied";
  }

  Box client = ClientBox(s.main());
  EXPECT_NEAR(client.w, Scaled(576), 1);
  EXPECT_NEAR(client.h, Scaled(380), 1);
  LONG style = GetWindowLongW(s.main(), GWL_STYLE);
  EXPECT_FALSE(style & WS_THICKFRAME) << "the window must not be resizable";
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);

  ExpectPlaces(s, "language page", {{L"Cancel", 480, 334, 75, 25},
                                    {L"Next >>", 400, 334, 75, 25},
                                    {L"Installation in english", 48, 184, 145, 17},
                                    {L"Installation en français", 48, 248, 145, 17}});

  s.Press(t.radio);
  s.WaitEnabled(t.next, true);
  s.Go(t.next, t.previous);
  ExpectPlaces(s, "welcome page", {{L"Cancel", 480, 334, 75, 25},
                                   {L"Next >>", 392, 334, 75, 25},
                                   {L"<< Previous", 312, 334, 75, 25}});
  // The page area lies inside the client area, the same on every page.
  Box cancel_on_welcome = BoxIn(s.Button(L"Cancel"), s.main());

  s.Go(t.next, t.accept);
  ExpectPlaces(s, "agreement page", {{L"Cancel", 480, 334, 75, 25},
                                     {L"Next >>", 392, 334, 75, 25},
                                     {L"<< Previous", 312, 334, 75, 25},
                                     {t.accept, 56, 257, 225, 17},
                                     {t.decline, 56, 288, 225, 17}});
  {
    Box memo = BoxIn(s.VisibleMemo(), s.main());
    Box cancel = BoxIn(s.Button(L"Cancel"), s.main());
    EXPECT_NEAR(memo.x - cancel.x, Scaled(56) - Scaled(480), 1);
    EXPECT_NEAR(memo.y - cancel.y, Scaled(80) - Scaled(334), 1);
    EXPECT_NEAR(memo.w, Scaled(473), 1);
    EXPECT_NEAR(memo.h, Scaled(161), 1);
    EXPECT_EQ(cancel.x, cancel_on_welcome.x);
    EXPECT_EQ(cancel.y, cancel_on_welcome.y);
  }

  s.Press(t.accept);
  s.WaitEnabled(t.next, true);
  s.Go(t.next, t.desktop_box);
  ExpectPlaces(s, "folder page", {{L"cancel", 480, 334, 75, 25},
                                  {L"Next >>", 392, 334, 75, 25},
                                  {L"<< Previous", 312, 334, 75, 25},
                                  {t.browse, 56, 128, 78, 21},
                                  {L"", 136, 128, 393, 21},  // the folder box
                                  {t.desktop_box, 56, 232, 280, 17}});

  s.Press(L"cancel");
  HWND info = s.WaitDialog(kDialogTitle, t.no);
  ExpectDialog(info, 449, 161, {{t.yes, 272, 126, 75, 25}, {t.no, 360, 126, 75, 25}});
  Click(FindChild(info, t.no, L"Button"));
  WaitGone(info, kStepMs, "the cancel dialog to close");
  if (dpi != 96) SaveArtifact(s.main(), L"layout-" + std::to_wstring(dpi) + L"dpi-folder.png");
}

// The completion dialog, reached by installing an empty payload.
TEST(Layout, CompletionDialog) {
  Session s(InstallerPath(L"empty.exe"));
  s.WalkToFolderPage(Lang::kEnglish);
  s.StartInstallation(Lang::kEnglish);
  ExpectPlaces(s, "progress page", {{L"Finish", 480, 334, 75, 25}});
  HWND done = s.WaitCompletion(nullptr);
  ExpectDialog(done, 358, 161, {{L"Ok", 272, 126, 75, 25}});
}

}  // namespace
}  // namespace e2e

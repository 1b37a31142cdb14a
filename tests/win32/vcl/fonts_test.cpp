// Which face and widths GDI gives the wizard's fonts, as the form layer makes them. The prefix
// carries Wine's own fonts; without them every face falls back to DejaVu Sans, about a fifth
// wider, and the folder page's labels run into their figures.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/text1252.h"
#include "vcl/vcl.h"
#include "vcl/win32/painting.h"

namespace {

int ScreenDpi() {
  const char* v = std::getenv("CW_DPI");
  return v && *v ? std::atoi(v) : 96;
}

TEST(WizardFonts, TheWizardsFacesAreTheRealOnesWithTheirOwnWidths) {
  const int dpi = ScreenDpi();
  vcl::win32::Metrics metrics;
  metrics.dpi = dpi;
  vcl::win32::Fonts fonts(metrics);
  // The folder page's French required-space label: 31 characters, 168 px (at 96 dpi) before
  // the figure beside it begins.
  const std::wstring text = platform::Widen("Espace nécessaire sur le disque");
  struct Row {
    const char* name;
    int points;
    bool bold;
    int dpi;
    bool truetype;  // MS Sans Serif is the bitmap face, as on Windows
    int height;     // pixels, leading included
    int width;      // of `text`, pixels (DejaVu Sans, the fallback: 182 at 96 dpi)
    int overstrike = 0;  // pixels the bold text is struck again to the right
  };
  const Row rows[] = {
      // Labels, buttons and boxes; titles; the welcome page's large title.
      {"MS Sans Serif", 8, false, 96, false, 13, 152},
      {"MS Sans Serif", 8, true, 96, false, 13, 183},
      {"MS Sans Serif", 12, true, 96, false, 20, 259},
      // Wine's own dialogs and message boxes (the error report, the folder picker).
      {"Tahoma", 8, false, 96, true, 13, 169},
      {"MS Sans Serif", 8, false, 120, false, 16, 196},
      {"MS Sans Serif", 8, true, 120, false, 16, 227},
      {"MS Sans Serif", 8, false, 144, false, 20, 228},
      {"MS Sans Serif", 8, true, 144, false, 20, 259},
      {"Tahoma", 8, false, 144, true, 19, 237},
      // Wine's bitmap face has 13, 16 and 20 px sizes (11, 13 and 16 px letters) and doubles the
      // largest from 32 px on, its letters spread apart: at any other size Tahoma stands in,
      // bold struck twice (Wine's Tahoma Bold is its regular letters spaced wider).
      {"MS Sans Serif", 12, true, 120, true, 24, 287, 1},
      {"MS Sans Serif", 12, true, 144, true, 29, 342, 1},
      {"MS Sans Serif", 8, false, 192, true, 25, 302},
      {"MS Sans Serif", 8, true, 192, true, 25, 302, 1},
      {"MS Sans Serif", 12, true, 192, true, 39, 454, 2},
  };
  HDC dc = GetDC(nullptr);
  int checked = 0;
  for (const Row& r : rows) {
    if (r.dpi != dpi) continue;
    ++checked;
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.points) + (r.bold ? " bold" : ""));
    vcl::Font font;
    font.name = r.name;
    font.points = r.points;
    font.bold = r.bold;
    HGDIOBJ old = SelectObject(dc, fonts.Get(font));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    EXPECT_EQ(platform::Widen(r.truetype ? "Tahoma" : r.name), face);
    EXPECT_EQ(fonts.Overstrike(font), r.overstrike);
    TEXTMETRICW tm = {};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_EQ((tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0, r.truetype);
    EXPECT_EQ(tm.tmHeight, r.height);
    SIZE size = {};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size));
    EXPECT_EQ(size.cx, r.width);
    SelectObject(dc, old);
  }
  ReleaseDC(nullptr, dc);
  EXPECT_GT(checked, 0) << "no figures for " << dpi << " dpi";
}

}  // namespace

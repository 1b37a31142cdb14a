// Drawing of what has no window of its own: labels, images and bevels, painted by their parent in
// creation order, and the progress bar's face. Everything takes 96-dpi measures and scales them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "vcl/vcl.h"
#include "vcl/win32/pictures.h"

namespace vcl::win32 {

// Pixels per inch of the screen the windows are laid out for.
struct Metrics {
  int dpi = 96;
  int S(int v) const { return MulDiv(v, dpi, 96); }
  RECT Scaled(const Rect& r) const {
    return RECT{S(r.left), S(r.top), S(r.left + r.width), S(r.top + r.height)};
  }
};

COLORREF Resolve(Color c);  // a system colour becomes the system's current value

// One GDI font per name, size and weight, made for the screen's density; freed with the cache.
// A bitmap face (MS Sans Serif) is taken only at a size it carries: at any other one Tahoma, the
// TrueType face of every Windows and of Wine's own fonts, stands in, regular, and bold text is
// struck twice, `Overstrike` pixels apart. Wine's MS Sans Serif has three sizes (8, 10 and 12
// points at 96 dpi) and scales the largest by whole multiples, its letters spread apart; Wine's
// Tahoma Bold is its regular letters spaced wider.
class Fonts {
 public:
  explicit Fonts(const Metrics& m) : m_(m) {}
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  HFONT Get(const Font& f);
  // Pixels to draw `f`'s text again to the right of itself to make it bold; 0 when the font
  // itself is bold, or `f` is not.
  int Overstrike(const Font& f);

 private:
  struct Made {
    HFONT font;
    int overstrike;
  };
  struct Entry {
    std::string name;
    int points;
    bool bold;
    Made made;
  };
  Made Make(const Font& f);
  const Metrics& m_;
  std::vector<Entry> fonts_;  // one per name, size and weight the wizard uses: a handful
};

// Everything a painter needs.
struct PaintContext {
  const Metrics& metrics;
  Fonts& fonts;
  Pictures& pictures;
};

// The place a graphic control covers in its parent's client area, in device pixels; an
// auto-sized label measures its text.
RECT GraphicRect(Control& c, PaintContext& ctx);

// Fills a container's background and draws its graphic children (in creation order) into
// `dc`, whose origin is the container's client origin.
void PaintContainer(HDC dc, const RECT& client, Control& container, PaintContext& ctx);

// The progress bar's face: white, grey rounded border, the filled part a gradient of 20 steps
// from RGB(145,72,0) to RGB(255,151,47), whatever the fill level. `back` shows at the corners.
void PaintProgress(HDC dc, const RECT& r, double fraction, COLORREF back, const Metrics& m);
// The width in pixels of the fill PaintProgress draws into `r` for `fraction`.
int ProgressFill(const RECT& r, double fraction, const Metrics& m);

// Runs `paint` into an off-screen bitmap of `area` and copies the result to `dc` (no flicker).
template <class F>
void PaintBuffered(HDC dc, const RECT& area, F&& paint) {
  int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  SetViewportOrgEx(mem, -area.left, -area.top, nullptr);
  paint(mem);
  SetViewportOrgEx(mem, 0, 0, nullptr);
  BitBlt(dc, area.left, area.top, w, h, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

// Answers WM_PAINT (double-buffered over the invalid area) and WM_PRINTCLIENT for a window
// whose client area `paint(dc, client)` draws; false for any other message.
template <class F>
bool PaintMessage(HWND h, UINT msg, WPARAM wp, F&& paint) {
  if (msg != WM_PAINT && msg != WM_PRINTCLIENT) return false;
  RECT client;
  GetClientRect(h, &client);
  if (msg == WM_PRINTCLIENT) {
    paint(reinterpret_cast<HDC>(wp), client);
    return true;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  PaintBuffered(dc, ps.rcPaint, [&](HDC mem) { paint(mem, client); });
  EndPaint(h, &ps);
  return true;
}

}  // namespace vcl::win32

/*
 * Draws with GDI the controls that have no window of their own, and the face of the progress bar.
 * PaintContainer fills the parent's background, then hands its visible labels, images and bevels
 * to their painters, which scale 96-dpi bounds through the shared PaintContext. Label geometry
 * comes from LabelRect for both painting and GraphicRect, so the measured place and the painted
 * one agree. Fonts::Make fills the font cache on demand, and Get and Overstrike both read its
 * entries, so a substituted face and its extra strikes stay paired.
 */
#include "vcl/win32/painting.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/text1252.h"

namespace vcl::win32 {

// With the flag set, the low byte is an index for GetSysColor, read afresh on every call;
// otherwise the low 24 bits are the colour itself.
COLORREF Resolve(Color c) {
  if (c & kSystemColor) return GetSysColor(int(c & 0xFF));
  return COLORREF(c & 0xFFFFFF);
}

Fonts::~Fonts() {
  // An entry may hold the stock font Make falls back to; DeleteObject does no harm to stock
  // objects.
  for (auto& entry : fonts_) DeleteObject(entry.made.font);
}

namespace {

struct Sizes {
  int em;
  bool bitmap = false, found = false;
};

// Compares letter height without internal leading, as `em` is measured: a height of 13 with
// leading 2 gives 11, which matches an `em` of 10 to 12. Returning 1 keeps the enumeration going
// through the other sizes.
int CALLBACK NoteSize(const LOGFONTW*, const TEXTMETRICW* tm, DWORD type, LPARAM param) {
  auto* s = reinterpret_cast<Sizes*>(param);
  if (type & RASTER_FONTTYPE) {
    s->bitmap = true;
    if (std::abs(int(tm->tmHeight - tm->tmInternalLeading) - s->em) <= 1) s->found = true;
  }
  return 1;
}

// Whether `face` draws letters `em` pixels high as they are: a TrueType face at any size, a
// bitmap face only at one of its own sizes (one pixel either way).
bool DrawsAtSize(const std::wstring& face, int em) {
  Sizes sizes{em};
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(dc, &lf, NoteSize, LPARAM(&sizes), 0);
  ReleaseDC(nullptr, dc);
  // A face that enumerates nothing also counts as drawable, so its name goes to CreateFontW
  // unchanged.
  return !sizes.bitmap || sizes.found;
}

}  // namespace

Fonts::Made Fonts::Make(const Font& f) {
  // Colour is not part of the key: it is set on the device context when the text is drawn.
  for (auto& entry : fonts_) {
    if (entry.name == f.name && entry.points == f.points && entry.bold == f.bold) return entry.made;
  }
  // Points are 1/72 inch, so 8 points at 96 dpi give 11 pixels. CreateFontW gets it negated to
  // mean letter height, not cell height.
  const int em = MulDiv(f.points, m_.dpi, 72);
  std::wstring face = platform::Widen(f.name);
  bool bold = f.bold;
  int overstrike = 0;
  if (!DrawsAtSize(face, em)) {
    face = L"Tahoma";
    // At least one pixel: an `em` of 11 gives 1, one of 32 gives 2. Weight is then cleared so that
    // the text is not made bold twice.
    overstrike = bold ? std::max(1, em / 16) : 0;
    bold = false;
  }
  HFONT font = CreateFontW(-em, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Keyed by the weight asked for, `f.bold`, not the local `bold`, which the substitution may have
  // cleared; with that one a later lookup would miss.
  fonts_.push_back(Entry{f.name, f.points, f.bold, Made{font, overstrike}});
  return fonts_.back().made;
}

HFONT Fonts::Get(const Font& f) { return Make(f).font; }

int Fonts::Overstrike(const Font& f) { return Make(f).overstrike; }

namespace {

// Text flags as the labels of the original platform draw them ('&' marks an access key).
UINT LabelFlags(const Label& l) { return DT_LEFT | DT_EXPANDTABS | (l.word_wrap ? DT_WORDBREAK : 0); }

RECT LabelRect(Label& l, PaintContext& ctx, HDC dc) {
  RECT r = ctx.metrics.Scaled(l.Bounds());
  if (!l.auto_size) return r;
  std::wstring text = platform::Widen(l.Caption());
  HGDIOBJ old = SelectObject(dc, ctx.fonts.Get(l.font));
  RECT calc = r;
  if (!l.word_wrap) calc.right = calc.left + 32767;
  // Empty text still takes one line's height, at no width.
  if (text.empty()) {
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    calc.right = calc.left;
    calc.bottom = calc.top + tm.tmHeight;
  } else {
    DrawTextW(dc, text.c_str(), int(text.size()), &calc, LabelFlags(l) | DT_CALCRECT);
    // The last strike lands this many pixels to the right, so the measured width has to include
    // it.
    calc.right += ctx.fonts.Overstrike(l.font);
  }
  SelectObject(dc, old);
  if (l.word_wrap) calc.right = r.right;  // a wrapping label keeps its width, grows in height
  return calc;
}

void PaintLabel(HDC dc, Label& l, PaintContext& ctx) {
  RECT r = LabelRect(l, ctx, dc);
  // Comes before the test for empty text, so an opaque label without a caption still covers its
  // rectangle.
  if (!l.transparent) {
    HBRUSH b = CreateSolidBrush(Resolve(l.color));
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  std::wstring text = platform::Widen(l.Caption());
  if (text.empty()) return;
  HGDIOBJ old = SelectObject(dc, ctx.fonts.Get(l.font));
  // Needed for the repeated strikes too: an opaque text background would wipe out part of the
  // strike before.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Resolve(l.font.color));
  DrawTextW(dc, text.c_str(), int(text.size()), &r, LabelFlags(l));
  if (const int o = ctx.fonts.Overstrike(l.font)) {
    for (int i = 1; i <= o; ++i) {
      RECT again = r;
      OffsetRect(&again, i, 0);
      DrawTextW(dc, text.c_str(), int(text.size()), &again, LabelFlags(l));
    }
  }
  SelectObject(dc, old);
}

// Pictures follow the screen's density like every other measure.
void PaintImage(HDC dc, Image& img, PaintContext& ctx) {
  if (img.picture == Picture::kNone) return;
  const Metrics& m = ctx.metrics;
  RECT r = m.Scaled(img.Bounds());
  int bw = r.right - r.left, bh = r.bottom - r.top;
  // Centring a 48-pixel picture in a 100-pixel box shifts it by 26. A picture larger than its box
  // gets a negative shift, and the clip region cuts off what sticks out.
  auto place = [&](int w, int h) {
    if (img.stretch) return RECT{r.left, r.top, r.right, r.bottom};
    int x = r.left, y = r.top;
    if (img.center) {
      x += (bw - w) / 2;
      y += (bh - h) / 2;
    }
    return RECT{x, y, x + w, y + h};
  };
  // The matching RestoreDC undoes the clip, stretch mode and brush origin, which would otherwise
  // affect the siblings painted next.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  if (Pictures::IsIcon(img.picture)) {
    int size = m.S(32);
    if (HICON icon = ctx.pictures.Icon(img.picture, size)) {
      RECT to = place(size, size);
      DrawIconEx(dc, to.left, to.top, icon, to.right - to.left, to.bottom - to.top, 0, nullptr,
                 DI_NORMAL);
    }
  } else {
    const DecodedPicture& p = ctx.pictures.Bitmap(img.picture);
    if (p.bitmap) {
      RECT to = place(m.S(p.width), m.S(p.height));
      HDC src = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(src, p.bitmap);
      SetStretchBltMode(dc, HALFTONE);
      // HALFTONE stretching requires the brush origin to be set again after the mode is chosen.
      SetBrushOrgEx(dc, 0, 0, nullptr);
      StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, src, 0, 0, p.width,
                 p.height, SRCCOPY);
      // The bitmap belongs to the picture cache: it is deselected before the memory context goes,
      // and not deleted here.
      SelectObject(src, old);
      DeleteDC(src);
    }
  }
  RestoreDC(dc, saved);
}

// A lowered line: the shadow colour, then the highlight colour under it.
void PaintBevel(HDC dc, Bevel& b, PaintContext& ctx) {
  RECT r = ctx.metrics.Scaled(b.Bounds());
  // The line is two device pixels thick at any density. With a bottom of 100 it fills rows 98 and
  // 99, as FillRect leaves out the bottom edge.
  int y = b.shape == Bevel::Shape::kTopLine ? r.top : r.bottom - 2;
  RECT shadow{r.left, y, r.right, y + 1};
  RECT light{r.left, y + 1, r.right, y + 2};
  // System colour brushes belong to the system and must not be deleted, unlike those from
  // CreateSolidBrush.
  FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
  FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
}

}  // namespace

RECT GraphicRect(Control& c, PaintContext& ctx) {
  if (c.kind() != Kind::kLabel) return ctx.metrics.Scaled(c.Bounds());
  // Measuring text needs a device context with the font selected; outside painting, the screen's
  // serves.
  HDC dc = GetDC(nullptr);
  RECT r = LabelRect(static_cast<Label&>(c), ctx, dc);
  ReleaseDC(nullptr, dc);
  return r;
}

void PaintContainer(HDC dc, const RECT& client, Control& container, PaintContext& ctx) {
  HBRUSH back = CreateSolidBrush(Resolve(container.color));
  FillRect(dc, &client, back);
  DeleteObject(back);
  if (container.kind() == Kind::kPanel && static_cast<Panel&>(container).bevel_lowered) {
    RECT edge = client;
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
  }
  // Later children paint over earlier ones where they overlap.
  for (Control* child : container.Children()) {
    if (!child->Visible()) continue;
    switch (child->kind()) {
      case Kind::kLabel: PaintLabel(dc, static_cast<Label&>(*child), ctx); break;
      case Kind::kImage: PaintImage(dc, static_cast<Image&>(*child), ctx); break;
      case Kind::kBevel: PaintBevel(dc, static_cast<Bevel&>(*child), ctx); break;
      default: break;
    }
  }
}

int ProgressFill(const RECT& r, double fraction, const Metrics& m) {
  const int inset = std::max(2, m.S(2));
  const int span = r.right - r.left - 2 * inset;
  if (span <= 0 || r.bottom - r.top <= 2 * inset) return 0;
  // Rounded half up, as std::lround does for a product that is never negative, without the
  // library's rounding-mode code.
  const double exact = std::clamp(fraction, 0.0, 1.0) * span;
  const int filled = int(exact);
  return exact - filled >= 0.5 ? filled + 1 : filled;
}

void PaintProgress(HDC dc, const RECT& r, double fraction, COLORREF back, const Metrics& m) {
  HBRUSH bb = CreateSolidBrush(back);
  FillRect(dc, &r, bb);
  DeleteObject(bb);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  int round = m.S(6);
  RoundRect(dc, r.left, r.top, r.right, r.bottom, round, round);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);

  // The fill keeps clear of the rounded border.
  int inset = std::max(2, m.S(2));
  RECT inner{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
  const int filled = ProgressFill(r, fraction, m);
  if (filled <= 0) return;
  constexpr int kSteps = 20;
  constexpr int r0 = 145, g0 = 72, b0 = 0, r1 = 255, g1 = 151, b1 = 47;
  for (int i = 0; i < kSteps; ++i) {
    // Each band starts where the one before ended, so rounding leaves no gaps: a fill of 67 starts
    // with 0 to 3 and 3 to 6, and ends with 63 to 67. Below 20 pixels some bands are empty and
    // skipped, but the last never is.
    int x0 = inner.left + filled * i / kSteps;
    int x1 = inner.left + filled * (i + 1) / kSteps;
    if (x1 <= x0) continue;
    // Dividing by `kSteps - 1` makes the last band reach the end colour exactly.
    int red = r0 + (r1 - r0) * i / (kSteps - 1);
    int green = g0 + (g1 - g0) * i / (kSteps - 1);
    int blue = b0 + (b1 - b0) * i / (kSteps - 1);
    HBRUSH step = CreateSolidBrush(RGB(red, green, blue));
    RECT band{x0, inner.top, x1, inner.bottom};
    FillRect(dc, &band, step);
    DeleteObject(step);
  }
}

}  // namespace vcl::win32

#include "platform/win32/message_text.h"

namespace platform {

std::wstring FittedToScreen(const std::wstring& text, HWND owner) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (!GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &mi)) return text;
  const int limit = (mi.rcWork.right - mi.rcWork.left) / 2;
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW dialog{};
  dialog.lfHeight = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
  lstrcpynW(dialog.lfFaceName, L"MS Shell Dlg", LF_FACESIZE);
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
    ncm.lfMessageFont = dialog;
  HFONT fonts[2] = {CreateFontIndirectW(&dialog), CreateFontIndirectW(&ncm.lfMessageFont)};
  // The font that draws a sample of capitals wider measures every line.
  HGDIOBJ old = nullptr;
  int widest = -1;
  for (HFONT f : fonts) {
    HGDIOBJ was = SelectObject(dc, f);
    if (!old) old = was;
    SIZE size{};
    GetTextExtentPoint32W(dc, L"WMWMWMWMWM", 10, &size);
    if (size.cx > widest) widest = int(size.cx);
    else SelectObject(dc, was);
  }
  const auto width = [dc](const std::wstring& t) {
    SIZE size{};
    return GetTextExtentPoint32W(dc, t.c_str(), int(t.size()), &size) ? int(size.cx) : 0;
  };
  // Word by word: the box breaks a line between words itself, so only a word wider than the
  // room (a long name) is cut; a sentence is left whole.
  std::wstring out;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find_first_of(L" \n", at);
    if (end == std::wstring::npos) end = text.size();
    std::wstring word = text.substr(at, end - at);
    if (width(word) > limit) {
      // Kept around "...", its beginning and (the larger part) its end, as the report cuts.
      const std::wstring whole = word;
      for (size_t keep = whole.size(); keep > 0 && width(word) > limit; --keep) {
        const size_t head = keep * 3 / 10;
        word = whole.substr(0, head) + L"..." + whole.substr(whole.size() - (keep - head));
      }
    }
    out += word;
    if (end < text.size()) out += text[end];
    at = end + 1;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  for (HFONT f : fonts) DeleteObject(f);
  return out;
}

}  // namespace platform

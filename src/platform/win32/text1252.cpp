#include "platform/win32/text1252.h"

#include <windows.h>

namespace platform {

namespace {
constexpr UINT kCodePage = 1252;
}

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(kCodePage, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(kCodePage, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

namespace {
std::string Narrow(const std::wstring& text, BOOL* used_default) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()),
                              nullptr, 0, "?", used_default);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), out.data(),
                      n, "?", used_default);
  return out;
}
}  // namespace

std::optional<std::string> NarrowExact(const std::wstring& text) {
  BOOL used = FALSE;
  std::string out = Narrow(text, &used);
  if (used) return std::nullopt;
  return out;
}

std::string NarrowLossy(const std::wstring& text) {
  BOOL used = FALSE;
  return Narrow(text, &used);
}

}  // namespace platform

#include "platform/win32/text1252.h"

#include "platform/text.h"

namespace platform {

// wchar_t is UTF-16 on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring Widen(const std::string& text) {
  const std::u16string wide = ToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(const std::wstring& text) {
  return FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()),
                                       text.size()));
}

std::optional<std::string> NarrowExact(const std::wstring& text) {
  std::string narrow = Narrow(text);
  if (HoldsEscape(narrow)) return std::nullopt;
  return narrow;
}

}  // namespace platform

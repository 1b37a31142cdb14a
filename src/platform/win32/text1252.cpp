/*
 * Wraps the shared UTF-16 conversions; NarrowExact converts first, then rejects a result in which
 * HoldsEscape finds an escape.
 */
#include "platform/win32/text1252.h"

#include "platform/text.h"

namespace platform {

std::wstring Widen(const std::string& text) { return ToUtf16(text); }

std::string Narrow(const std::wstring& text) { return FromUtf16(text); }

std::optional<std::string> NarrowExact(const std::wstring& text) {
  std::string narrow = Narrow(text);
  if (HoldsEscape(narrow)) return std::nullopt;
  return narrow;
}

}  // namespace platform

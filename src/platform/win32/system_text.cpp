#include "platform/win32/system_text.h"

#include <windows.h>

#include "platform/win32/text1252.h"

namespace platform {
namespace {

// FormatMessageW in one language; empty when the system has no text for it.
std::wstring MessageIn(DWORD code, DWORD language) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring result;
  if (length != 0 && text != nullptr) result.assign(text, length);
  if (text != nullptr) LocalFree(text);
  while (!result.empty() &&
         (result.back() == L'\r' || result.back() == L'\n' || result.back() == L' ')) {
    result.pop_back();
  }
  return result;
}

}  // namespace

std::string SystemErrorText(uint32_t code) {
  // Whole in the system's language, whatever its script (a Cyrillic text keeps its escapes).
  std::string text = Narrow(MessageIn(code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)));
  if (text.empty()) {
    char number[16];
    // HRESULTs read better in hexadecimal, as the system's tools write them.
    wsprintfA(number, code > 0xFFFF ? "0x%08lX" : "%lu", static_cast<unsigned long>(code));
    text = std::string("System error ") + number + ".";
  }
  return text;
}

std::string LastErrorText() { return SystemErrorText(GetLastError()); }

}  // namespace platform

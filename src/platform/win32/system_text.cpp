#include "platform/win32/system_text.h"

#include <windows.h>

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

// To Windows-1252; `lossy` tells whether a character had no equivalent.
std::string To1252(const std::wstring& text, bool* lossy) {
  *lossy = false;
  if (text.empty()) return std::string();
  BOOL used_default = FALSE;
  int size = WideCharToMultiByte(1252, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, &used_default);
  if (size <= 0) {
    *lossy = true;
    return std::string();
  }
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(1252, 0, text.data(), static_cast<int>(text.size()), &result[0], size,
                      nullptr, &used_default);
  *lossy = used_default != FALSE;
  return result;
}

}  // namespace

std::string SystemErrorText(uint32_t code) {
  bool lossy = false;
  std::string text = To1252(MessageIn(code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)), &lossy);
  if (text.empty() || lossy) {
    // A Cyrillic or Greek system text would come out as question marks; English reads better.
    bool english_lossy = false;
    std::string english =
        To1252(MessageIn(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)), &english_lossy);
    if (!english.empty()) text = english;
  }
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

#include "platform/win32/system.h"

#include <windows.h>

#include "platform/win32/text1252.h"

namespace platform {
namespace {

using FolderQuery = UINT(WINAPI*)(LPWSTR, UINT);

std::string Folder(FolderQuery query) {
  wchar_t buffer[MAX_PATH + 1];
  UINT length = query(buffer, MAX_PATH + 1);
  // 0 is a failure, a length beyond the buffer is the size the system would have needed.
  if (length == 0 || length > MAX_PATH) return std::string();
  std::wstring folder(buffer, length);
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return Narrow(folder);
}

}  // namespace

std::string Win32System::WindowsFolder() { return Folder(&GetWindowsDirectoryW); }

std::string Win32System::SystemFolder() { return Folder(&GetSystemDirectoryW); }

std::string Win32System::ModuleFileName() {
  // The installer may be run from a path longer than MAX_PATH; a truncated name would open the
  // wrong file, so the buffer grows until the whole name fits.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, &name[0], static_cast<DWORD>(name.size()));
    if (length == 0) return std::string();
    if (length < name.size()) {
      name.resize(length);
      return Narrow(name);
    }
    if (name.size() >= 32768) return std::string();
    name.resize(name.size() * 2);
  }
}

bool Win32System::FitsAnsiCodePage(const std::string& text) {
  const std::wstring wide = Widen(text);
  if (wide.empty()) return true;
  // UTF-8 as the ANSI code page holds everything (and refuses the "default used" question).
  const UINT code_page = GetACP();
  if (code_page == CP_UTF8) return true;
  BOOL used_default = FALSE;
  const int size = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(),
                                       static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                       &used_default);
  return size > 0 && !used_default;
}

char Win32System::DecimalSeparator() {
  char buffer[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) == 0 ||
      buffer[0] == '\0') {
    return '.';
  }
  return buffer[0];
}

bool Win32System::ClaimName(const std::string& name) {
  const std::wstring wide = Widen(name);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
  const DWORD error = GetLastError();
  if (mutex) {
    if (error != ERROR_ALREADY_EXISTS) return true;  // kept open: the claim lasts the process
    CloseHandle(mutex);
    return false;
  }
  // Refused: another user's mutex closed to us, or no right to make one in the global namespace
  // (then it may not exist at all).
  HANDLE other = OpenMutexW(SYNCHRONIZE, FALSE, wide.c_str());
  if (other) {
    CloseHandle(other);
    return false;
  }
  return GetLastError() != ERROR_ACCESS_DENIED;
}

int64_t SteadyMs() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);  // neither fails from Windows XP on
  QueryPerformanceCounter(&now);
  // In floating point: the count times 1000 would overflow after weeks on a GHz counter, and a
  // 64-bit division would bring the compiler's division routines into the stub.
  return static_cast<int64_t>(static_cast<double>(now.QuadPart) * 1000.0 /
                              static_cast<double>(frequency.QuadPart));
}

int64_t Win32Clock::TickMs() { return SteadyMs(); }

void Win32Clock::Sleep(int ms) { ::Sleep(ms < 0 ? 0 : static_cast<DWORD>(ms)); }

}  // namespace platform

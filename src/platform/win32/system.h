// The system's folders, the running program's file, the regional decimal separator, and time.
#pragma once

#include "platform/platform.h"

namespace platform {

class Win32System : public System {
 public:
  // GetWindowsDirectoryW / GetSystemDirectoryW (at most 260 characters). A folder at the root of a
  // drive comes back as "C:" so that appending "\name" stays a valid path. Empty when the system
  // gives no answer that fits.
  std::string WindowsFolder() override;
  std::string SystemFolder() override;
  // GetModuleFileNameW of the program, never truncated; empty when the system gives no answer.
  std::string ModuleFileName() override;
  // WideCharToMultiByte to GetACP() without best-fit guesses; true for a UTF-8 ANSI code page.
  bool FitsAnsiCodePage(const std::string& text) override;
  // First character of LOCALE_SDECIMAL for LOCALE_USER_DEFAULT; '.' when the system gives none.
  char DecimalSeparator() override;
  // CreateMutexW; a name that exists already, or that CreateMutexW and OpenMutexW refuse us with
  // access denied (another user's), is held by another process. The mutex stays open until the
  // process ends.
  bool ClaimName(const std::string& name) override;
};

// Milliseconds of the performance counter, to the millisecond. The system's tick count is not
// used for the window's waits: it moves in steps (some 16 ms on Windows, and under Wine as seldom
// as its server refreshes it), so a 10 ms wait measured on it ran 25 ms and more.
int64_t SteadyMs();

class Win32Clock : public Clock {
 public:
  // SteadyMs.
  int64_t TickMs() override;
  // Sleep; a negative count waits 0 ms.
  void Sleep(int ms) override;
};

}  // namespace platform

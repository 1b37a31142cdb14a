#include "platform/win32/system.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/system_text.h"
#include "platform/win32/text1252.h"
#include "tests/win32/platform/test_support.h"

namespace {

bool EndsWithIgnoringCase(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         cwtest::SameTextIgnoringCase(text.substr(text.size() - end.size()), end);
}

TEST(Win32System, WindowsAndSystemFoldersAreRealFoldersWithoutTrailingBackslash) {
  platform::Win32System system;
  platform::Win32FileSystem files;
  std::string windows = system.WindowsFolder();
  std::string system32 = system.SystemFolder();
  for (const std::string& folder : {windows, system32}) {
    SCOPED_TRACE(folder);
    ASSERT_GE(folder.size(), 3u);
    EXPECT_EQ(folder[1], ':');
    EXPECT_NE(folder.back(), '\\');
    EXPECT_TRUE(files.FolderExists(folder));
  }
  // The companion programs' path is built as the system folder, "\" and a file name.
  EXPECT_TRUE(cwtest::SameTextIgnoringCase(system32.substr(0, windows.size() + 1), windows + "\\"))
      << windows << " / " << system32;
  EXPECT_TRUE(cwtest::FileExists(system32 + "\\kernel32.dll"));
}

TEST(Win32System, ModuleFileNameIsThisProgramAndCanBeReadWhileRunning) {
  platform::Win32System system;
  std::string self = system.ModuleFileName();
  EXPECT_TRUE(EndsWithIgnoringCase(self, "\\cw_platform_tests.exe")) << self;
  // The installer reads its own trailer this way.
  platform::Win32FileSystem files;
  auto file = files.OpenRead(self);
  EXPECT_GT(file->Size(), 348u);
  file->Seek(file->Size() - 2);
  char last[4];
  EXPECT_EQ(file->Read(last, sizeof last), 2u);
}

// The registration of this program names the locale it runs under and the separator expected.
TEST(Win32System, DecimalSeparatorFollowsTheUserLocale) {
  const char* expected = std::getenv("CW_EXPECT_DECIMAL");
  if (expected == nullptr || expected[0] == '\0') GTEST_SKIP() << "CW_EXPECT_DECIMAL not set";
  platform::Win32System system;
  EXPECT_EQ(system.DecimalSeparator(), expected[0]);
}

TEST(Win32Clock, TickMovesOnAcrossASleep) {
  platform::Win32Clock clock;
  int64_t tick = clock.TickMs();
  clock.Sleep(60);
  // A lower bound only, with room for the clock's granularity; a slow machine only adds.
  EXPECT_GE(clock.TickMs() - tick, 30);
  clock.Sleep(-5);  // no wait, no wrap to a 49-day sleep
}

TEST(SystemErrorText, IsOneLineWithoutTrailingBreak) {
  std::string text = platform::SystemErrorText(ERROR_ACCESS_DENIED);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_NE(text.back(), ' ');
}

TEST(SystemErrorText, UnknownCodesStillSaySomething) {
  EXPECT_EQ(platform::SystemErrorText(0x2FFFFFFF), "System error 0x2FFFFFFF.");
  EXPECT_EQ(platform::SystemErrorText(65000), "System error 65000.");
}

// Under a locale whose messages Windows-1252 cannot hold, the text comes whole, never as
// question marks: it reads back as the system's own text.
TEST(SystemErrorText, IsWholeInAnyScript) {
  std::string text = platform::SystemErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
  wchar_t* own = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                     FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<wchar_t*>(&own), 0, nullptr);
  ASSERT_NE(own, nullptr);
  std::wstring expected = own;
  LocalFree(own);
  while (!expected.empty() && (expected.back() == L'\r' || expected.back() == L'\n' ||
                               expected.back() == L' ')) {
    expected.pop_back();
  }
  EXPECT_EQ(platform::Widen(text), expected);
}

// The installers' name, claimed as the installer and the uninstaller claim it: held by another
// handle (another process, a squatter) it cannot be claimed; once every holder is gone it can.
TEST(Win32System, ClaimNameIsRefusedWhileAnotherHoldsTheName) {
  platform::Win32System system;
  const std::string name = "Local\\cw test claim " + std::to_string(GetCurrentProcessId());
  const std::wstring wide = platform::Widen(name);
  HANDLE squatter = CreateMutexW(nullptr, FALSE, wide.c_str());
  ASSERT_NE(squatter, nullptr);
  EXPECT_FALSE(system.ClaimName(name));
  CloseHandle(squatter);
  EXPECT_TRUE(system.ClaimName(name));
  // The claim lasts: the name exists for others now.
  HANDLE other = OpenMutexW(SYNCHRONIZE, FALSE, wide.c_str());
  EXPECT_NE(other, nullptr);
  if (other) CloseHandle(other);
  EXPECT_FALSE(system.ClaimName(name)) << "a name claimed is held";
}

}  // namespace

#include "platform/win32/win32_platform.h"

#include <gtest/gtest.h>

#include "tests/win32/platform/test_support.h"

// The child side: restrict the search, then try the DLL that sits beside the program. Exit codes:
// 0 as wanted, 1 the neighbour DLL was loaded, 2 a system DLL was not found, 3 not restricted.
int RunDllSearchProbe() {
  bool restricted = platform::RestrictDllSearchToSystemFolder();
  if (LoadLibraryA("cw_probe.dll") != nullptr) return 1;
  if (LoadLibraryA("version.dll") == nullptr) return 2;
  return restricted ? 0 : 3;
}

namespace {

// The restriction is for the whole process, so it is tried in a child copy of this program.
TEST(RestrictDllSearchToSystemFolder, DllBesideTheProgramIsNoLongerLoaded) {
  // Without the restriction the probe DLL is found beside the program.
  HMODULE probe = LoadLibraryA("cw_probe.dll");
  ASSERT_NE(probe, nullptr) << "cw_probe.dll missing from " << cwtest::ProgramFolder();
  FreeLibrary(probe);

  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  cwtest::Child child(std::string("\"") + self + "\" --dll-search-probe");
  ASSERT_NE(child.id(), 0u);
  ASSERT_TRUE(child.WaitForEnd(60000));
  EXPECT_EQ(child.ExitCode(), 0u);
}

}  // namespace

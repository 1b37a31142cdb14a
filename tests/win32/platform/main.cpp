// The platform tests run on a thread with COM initialised as a single-threaded apartment, as the
// installer's user-interface thread is.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/helpers.h"

int RunDllSearchProbe();
int RunOwnFileProbe();
platform::HelperOutcome ServeTestRequest(const platform::HelperRequest& request);

int main(int argc, char** argv) {
  // Started by the helper tests as one of their helpers (helpers_test.cpp).
  if (platform::ServeAsHelper(ServeTestRequest)) return 0;
  if (argc == 2 && std::strcmp(argv[1], "--dll-search-probe") == 0) return RunDllSearchProbe();
  if (argc == 2 && std::strcmp(argv[1], "--own-file-probe") == 0) return RunOwnFileProbe();
  // No error boxes from the system while the tests run.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  CoUninitialize();
  return result;
}

// The platform tests run on a thread with COM initialised as a single-threaded apartment, as the
// installer's user-interface thread is.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>

int RunDllSearchProbe();
int RunOwnFileProbe();

int main(int argc, char** argv) {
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

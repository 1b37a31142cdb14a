// The end-to-end program: one process drives one installer at a time, as a person would.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Coordinates of the installer's windows must come to us unscaled at any screen density.
  SetProcessDPIAware();
  // Shortcuts are read back through the shell-link object.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  CoUninitialize();
  return rc;
}

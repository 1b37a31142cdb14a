// The installer stub's entry point: restrict where DLLs come from, then the wizard.
#include <windows.h>

#include "app/run_wizard.h"
#include "platform/win32/win32_platform.h"
#include "vcl/win32/win32_backend.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything can load a DLL: never from the installer's own (download) folder.
  platform::RestrictDllSearchToSystemFolder();

  platform::Win32Platform platform;
  vcl::Win32Backend backend;
  vcl::Application app(backend);
  return RunWizard(app, platform.view);
}

/*
 * Looks up SetDefaultDllDirectories at run time, since a static import would stop the program from
 * loading where kernel32 lacks it. The result reflects that call alone, not SetDllDirectoryA.
 */
#include "platform/win32/win32_platform.h"

#include <windows.h>

namespace platform {

bool RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  bool restricted = false;
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel != nullptr) {
    auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (set_default != nullptr) restricted = set_default(LOAD_LIBRARY_SEARCH_SYSTEM32) != 0;
  }
  SetDllDirectoryA("");
  return restricted;
}

}  // namespace platform

// HKEY_LOCAL_MACHINE through advapi32's wide functions: values are stored whole, as the registry
// holds them in UTF-16 whatever the ANSI code page.
#pragma once

#include "platform/platform.h"

namespace platform {

// Keys are opened in the program's own registry view: a 32-bit installer on 64-bit Windows works
// in the 32-bit view, the one Windows also reads for the uninstall list and the Run key.
class Win32Registry : public Registry {
 public:
  // RegOpenKeyExW, or RegCreateKeyExW when `create` (creating missing parents too), with
  // KEY_ALL_ACCESS; nullptr when refused or missing. The key's SetString writes REG_SZ with the
  // terminating zero (the empty string is its one zero character); DeleteValue is RegDeleteValueW.
  std::unique_ptr<RegistryKey> Open(const std::string& path, bool create) override;
  bool DeleteKey(const std::string& path) override;
};

}  // namespace platform

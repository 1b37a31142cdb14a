// Shell folders, shell links and starting programs through shell32 and the shell-link COM object.
#pragma once

#include "platform/platform.h"

namespace platform {

// The calling thread must have COM initialised (the installer's user-interface thread does so as a
// single-threaded apartment at start-up).
class Win32Shell : public Shell {
 public:
  // SHGetSpecialFolderLocation + SHGetPathFromIDListW (260 characters), whole; nullopt when either
  // fails.
  std::optional<std::string> SpecialFolderPath(SpecialFolder folder) override;
  // CLSID_ShellLink created for IUnknown (in-process or local server), then asked for IShellLinkW
  // and IPersistFile, so targets and link paths go to it whole in UTF-16. Throws cw::Error naming
  // the step and the system's reason, e.g. when COM is not initialised on this thread.
  std::unique_ptr<ShellLink> CreateShellLink() override;
  // ShellExecuteExW "open", SW_SHOWNORMAL, no error box; returns once the start was asked for.
  void Open(uintptr_t owner_window, const std::string& file) override;
};

}  // namespace platform

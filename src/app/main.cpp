// The installer stub's entry point: restrict where DLLs come from, then the wizard; or, when the
// program was started under the uninstaller's name (the installer leaves its own program image
// there), the uninstaller; or, started by an installation as its helper, the helper.
#include <windows.h>

#include <cstdlib>

#include "app/run_wizard.h"
#include "install/extraction.h"
#include "platform/win32/win32_platform.h"
#include "profile/profile.h"
#include "uninstall/uninstaller.h"
#include "uninstall/win32/message_boxes.h"
#include "vcl/win32/win32_backend.h"

// An exception that escapes everything ends the program at once. Replacing the runtime's verbose
// handler (which names the exception's type) keeps its demangler, some 50 KB, out of the stub.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// The application's message pump, which the uninstaller keeps its window answering by.
class AppPump : public install::MessagePump {
 public:
  explicit AppPump(vcl::Application& app) : app_(app) {}
  void HandlePendingMessages() override { app_.ProcessMessages(); }

 private:
  vcl::Application& app_;
};

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything can load a DLL: never from the installer's own (download) folder.
  platform::RestrictDllSearchToSystemFolder();

  platform::Win32Platform platform;
  // A helper process of a running installation: it writes the whole entries handed to it, from
  // this same file, and ends with the extraction.
  {
    install::HandedEntryWriter writer(platform.files, platform.system.ModuleFileName());
    if (platform::ServeAsHelper(
            [&](const platform::HelperRequest& request) { return writer.Write(request); })) {
      return 0;
    }
  }
  vcl::Win32Backend backend;
  vcl::Application app(backend);
  if (uninstall::StartedAsUninstaller(platform.system.ModuleFileName())) {
    app.SetTitle(profile::kProductDisplayName);
    uninstall::Win32Dialogs dialogs;
    AppPump pump(app);
    try {
      uninstall::RunUninstaller(platform.view, pump, dialogs);
    } catch (const std::exception& e) {
      app.ShowException(e);
    }
    return 0;
  }
  // One installer at a time: two would write the same files and the same Run-key marker. A
  // second copy shows the running one and ends, saying nothing; with none to show, it says that
  // an installation runs. The name is global, so another session's installer holds it too; the
  // uninstaller holds it while it removes.
  if (!ClaimTheInstallation(app, platform.system, [] {
        return vcl::Win32Backend::BringOtherToFront(profile::kApplicationTitle, 5000);
      })) {
    return 0;
  }
  return RunWizard(app, platform.view);
}

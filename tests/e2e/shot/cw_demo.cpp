// cw_demo install SETUP.EXE | cw_demo remove: what the demo command does as a person would.
// install: runs the installer and walks the wizard in English to its end (default folder, desktop
// shortcut), closing the completion dialog. remove: starts Wine's list of programs on the
// product's uninstall entry, answers Yes and closes the last message, printing it. Exit code 0
// when done, 1 on a failure (told on the standard error), 2 for wrong arguments.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/driver/driver.h"
#include "tests/e2e/scenarios/session.h"

namespace {

// The message of a box: its texts but the title, empty ones and the button's.
void PrintMessage(HWND box) {
  std::vector<std::wstring> texts = e2e::AllTexts(box);
  for (size_t i = 1; i < texts.size(); ++i)
    if (!texts[i].empty() && texts[i] != L"OK") std::printf("cw_demo: %s\n", e2e::Utf8(texts[i]).c_str());
}

void Install(const std::wstring& setup) {
  e2e::Session s(setup);
  s.WalkToFolderPage(e2e::Lang::kEnglish);
  s.StartInstallation(e2e::Lang::kEnglish);
  HWND done = s.WaitCompletion(nullptr);
  e2e::Click(e2e::FindChild(done, L"Ok", L"Button"));
  s.process().WaitExit(e2e::kStepMs, "the installer to end after Ok");
}

// The uninstaller's box titled `title` once it shows `button`.
HWND WaitBox(const wchar_t* title, const wchar_t* button) {
  HWND box = nullptr;
  e2e::WaitUntil(
      [&] {
        box = e2e::FindTopWindow(title);
        return box != nullptr && e2e::FindChild(box, button, L"Button") != nullptr;
      },
      e2e::kStartMs, "the uninstaller's box with \"" + e2e::Utf8(button) + "\"");
  e2e::Settle(box);
  return box;
}

void Remove() {
  std::wstring command = L"\"" + e2e::SystemFolder() + L"\\uninstaller.exe\" --remove \"Glimmerfold DEMO\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    throw e2e::DriverError("cannot start " + e2e::Utf8(command));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Whichever language the installation spoke.
  const wchar_t* const titles[] = {L"Glimmerfold DEMO uninstallation",
                                   L"D\u00E9sinstallation de Glimmerfold DEMO"};
  HWND ask = nullptr;
  const wchar_t* title = nullptr;
  e2e::WaitUntil(
      [&] {
        for (const wchar_t* t : titles)
          if ((ask = e2e::FindTopWindow(t)) != nullptr) return (title = t) != nullptr;
        return false;
      },
      e2e::kInstallMs, "the uninstaller's question");
  e2e::Settle(ask);
  HWND yes = e2e::FindChild(ask, L"Yes", L"Button");
  if (!yes) yes = e2e::FindChild(ask, L"Oui", L"Button");
  if (!yes) {
    // Nothing installed: the one box has OK only.
    PrintMessage(ask);
    e2e::Click(e2e::FindChild(ask, L"OK", L"Button"));
    return;
  }
  e2e::Click(yes);
  e2e::WaitGone(ask, e2e::kStepMs, "the question to close");
  HWND done = WaitBox(title, L"OK");
  PrintMessage(done);
  e2e::Click(e2e::FindChild(done, L"OK", L"Button"));
}

}  // namespace

int main() {
  SetProcessDPIAware();
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const bool install = argv && argc == 3 && std::wstring(argv[1]) == L"install";
  const bool remove = argv && argc == 2 && std::wstring(argv[1]) == L"remove";
  if (!install && !remove) {
    std::fprintf(stderr, "usage: cw_demo install SETUP.EXE | cw_demo remove\n");
    return 2;
  }
  try {
    if (install) Install(e2e::WinPath(argv[2]));
    if (remove) Remove();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cw_demo: %s\n", e.what());
    return 1;
  }
  return 0;
}

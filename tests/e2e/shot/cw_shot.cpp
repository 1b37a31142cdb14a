// cw_shot "<window title>" out.png [timeout in ms]: waits for a visible window with that title,
// lets it settle, and saves it as a PNG picture. Exit code 0 when saved, 1 on a failure (told on
// the standard error), 2 for wrong arguments.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/driver/driver.h"

int main() {
  SetProcessDPIAware();
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: cw_shot \"<window title>\" out.png [timeout_ms]\n");
    return 2;
  }
  std::wstring title = argv[1];
  std::wstring out = e2e::WinPath(argv[2]);
  DWORD timeout = argc == 4 ? DWORD(wcstoul(argv[3], nullptr, 10)) : 60000;
  try {
    HWND w = e2e::WaitTopWindow(title, 0, timeout);
    // A window that has just appeared may still be painting its pictures.
    Sleep(500);
    e2e::SaveScreenshot(w, out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cw_shot: %s\n", e.what());
    return 1;
  }
  std::printf("cw_shot: saved %s\n", e2e::Utf8(out).c_str());
  return 0;
}

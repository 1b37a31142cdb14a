// The product's two windowed programs, built from this one source: DEMO_PROGRAM 0 is the main
// program Glimfold.exe, 1 the disc burner glfBurner.exe. Each shows a window with its name and
// role and a menu; the installer ends them by name and starts them through shortcuts.
#include <windows.h>

#ifndef DEMO_PROGRAM
#error "DEMO_PROGRAM must be 0 (main program) or 1 (disc burner)"
#endif

namespace {

struct Role {
  const char* window_class;
  const char* title;
  const char* lines;  // the window's text, Windows-1252
};

constexpr Role kRoles[] = {
    {"GlimmerfoldDemoMain", "Glimmerfold DEMO",
     "Glimmerfold DEMO\r\n\r\nMain program of Glimmerfold, the disc suite by Vantorel.\r\n"
     "Programme principal de Glimmerfold, la suite de gravure de Vantorel.\r\n\r\n"
     "Demonstration edition 3.2 / Édition de démonstration 3.2"},
    {"PlatterineDemoBurner", "Platterine DEMO",
     "Platterine DEMO\r\n\r\nDisc burner of Glimmerfold, by Vantorel.\r\n"
     "Graveur de disques de Glimmerfold, par Vantorel.\r\n\r\n"
     "Demonstration edition 3.2 / Édition de démonstration 3.2"},
};
static_assert(DEMO_PROGRAM >= 0 && DEMO_PROGRAM < 2, "unknown DEMO_PROGRAM");
constexpr const Role& kRole = kRoles[DEMO_PROGRAM];

constexpr UINT kMenuExit = 100;
constexpr UINT kMenuAbout = 101;
constexpr int kAppIcon = 1;

// Windows-1252 text as UTF-16, so the accents show whatever the system code page.
// Returns an empty string if the text does not fit (it always does for our short texts).
struct Wide {
  wchar_t text[512];
  explicit Wide(const char* s) {
    if (MultiByteToWideChar(1252, 0, s, -1, text, 512) == 0) text[0] = L'\0';
  }
};

HMENU BuildMenu() {
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kMenuExit, L"E&xit");
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, kMenuAbout, L"&About...");
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
  return bar;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_CREATE: {
      HWND label = CreateWindowExW(0, L"STATIC", Wide(kRole.lines).text,
                                   WS_CHILD | WS_VISIBLE | SS_LEFT, 16, 16, 440, 120, hwnd,
                                   nullptr, nullptr, nullptr);
      SendMessageW(label, WM_SETFONT,
                   reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == kMenuExit) DestroyWindow(hwnd);
      if (LOWORD(wparam) == kMenuAbout)
        MessageBoxW(hwnd, Wide(kRole.lines).text, Wide(kRole.title).text, MB_OK | MB_ICONINFORMATION);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  Wide class_name(kRole.window_class);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kAppIcon));
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = class_name.text;
  if (!RegisterClassExW(&wc)) return 1;
  HWND hwnd = CreateWindowExW(0, class_name.text, Wide(kRole.title).text,
                              WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480, 220,
                              nullptr, BuildMenu(), instance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}

// A companion program of the product (kelrun.exe, melrun.exe, pelrun.exe are this one source,
// DEMO_COMPANION naming each): it has no window and stays running until it is ended, as the
// product's resident helpers do. A WM_QUIT posted to its thread also ends it.
#include <windows.h>

#ifndef DEMO_COMPANION
#error "DEMO_COMPANION must name the program"
#endif

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Tells a debugger which helper this is; it also keeps the three files apart byte for byte.
  OutputDebugStringA(DEMO_COMPANION ": Glimmerfold companion running\n");
  MSG m;
  // GetMessage gives the thread its message queue and blocks while the queue is empty.
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    DispatchMessageW(&m);
  }
  return 0;
}

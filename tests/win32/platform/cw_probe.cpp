// A DLL placed beside the test program, to see whether the DLL search still looks there.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

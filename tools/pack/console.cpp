/*
 * Gives the packer UTF-8 arguments and flushed text output through two platform variants: Windows
 * converts to and from UTF-16 at the console boundary, other systems pass the bytes through
 * unchanged.
 */
#include "tools/pack/console.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include "tools/pack/host_files.h"

namespace pack {

#ifdef _WIN32

namespace {

HANDLE HandleOf(std::FILE* stream) {
  return GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

}  // namespace

std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  // Starts at 1 to skip the program's name; if the split failed, `wide` is null and the list stays
  // empty.
  for (int i = 1; wide && i < count; ++i) args.push_back(Utf8Path(std::filesystem::path(wide[i])));
  if (wide) LocalFree(wide);
  return args;
}

bool IsConsole(std::FILE* stream) {
  // The call fails for files and pipes, which is what tells them from a console.
  DWORD mode;
  return GetConsoleMode(HandleOf(stream), &mode) != 0;
}

void Print(std::FILE* stream, const std::string& text) {
  if (IsConsole(stream)) {
    // WriteConsoleW bypasses the stdio buffer, so text already buffered must go out first to keep
    // its order.
    std::fflush(stream);
    const std::wstring wide = HostPath(text).native();
    DWORD written;
    WriteConsoleW(HandleOf(stream), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

#else

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool IsConsole(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

void Print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

#endif

}  // namespace pack

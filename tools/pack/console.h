// The packer's command line and its two output streams. Text is UTF-8 inside the packer; on
// Windows the arguments come from the wide command line and a console is written in UTF-16, so
// that names outside the ANSI code page arrive and show as they are. A stream that is not a
// console gets the UTF-8 bytes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace pack {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> Arguments(int argc, char** argv);

// Whether `stream` (stdout or stderr) is a terminal or console.
bool IsConsole(std::FILE* stream);

// Writes `text` to `stream` (stdout or stderr) and flushes it.
void Print(std::FILE* stream, const std::string& text);

}  // namespace pack

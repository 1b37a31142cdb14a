// The system's folder picker.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace vcl::win32 {

// Asks for a folder of the file system (from the desktop down), owned by `owner`. The chosen
// path in Windows-1252, or its short (8.3) path when it has other characters and that one fits,
// else the path whole (program text with escapes); nullopt when cancelled.
std::optional<std::string> PickFolder(HWND owner, const std::wstring& title);

}  // namespace vcl::win32

// The text of a message box as it fits the screen, for the installer's boxes and the
// uninstaller's alike.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// `text` with every word (a run without spaces) wider than half the work area cut in the middle
// to fit it ("Files\Vant...\Shared\file.dll"): a message box grows to its widest unbreakable
// word, and a long name at a high density made it wider than the screen. Measured in
// the wider of the two fonts a message box may take: the system's message font, and the dialog
// font at the screen's density (Wine's box).
// `owner` picks the screen (nullptr: the primary one). Never fails: a screen that cannot be
// measured leaves `text` as it is.
std::wstring FittedToScreen(const std::wstring& text, HWND owner);

}  // namespace platform

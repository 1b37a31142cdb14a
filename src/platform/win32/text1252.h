// Interface texts are Windows-1252 bytes; the system sees UTF-16 whatever its code page. Every
// Windows side of ours (platform, form layer, uninstaller boxes) converts through these.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Every byte has a character in code page 1252 (the five unassigned ones map to U+0081...), so
// this never fails.
std::wstring Widen(const std::string& text1252);
// nullopt when some character has no Windows-1252 byte (no best-fit guesses).
std::optional<std::string> NarrowExact(const std::wstring& text);
// Characters without a Windows-1252 byte become '?'.
std::string NarrowLossy(const std::wstring& text);

}  // namespace platform

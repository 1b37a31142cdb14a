// Program text (platform/text.h) and the system's UTF-16, for every Windows side of ours
// (platform, form layer, uninstaller boxes): the system sees UTF-16 whatever its code page.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Lossless both ways: a character that Windows-1252 lacks travels as its escape. Never fail.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);
// nullopt when some character has no Windows-1252 byte.
std::optional<std::string> NarrowExact(const std::wstring& text);

}  // namespace platform

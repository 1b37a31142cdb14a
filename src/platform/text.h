// Program text and the system's UTF-16: the one conversion between them.
//
// Program text is Windows-1252 bytes: the interface texts, the payload's stored paths, the
// installation folder, the settings file's values. A name the system gives that Windows-1252
// cannot spell (the user folder C:\users\Иван, an installer run from ...\Загрузки) still passes
// through the program whole: each UTF-16 unit without a Windows-1252 byte travels as an escape,
//
//   0x81  0x80|(unit >> 14)  0x80|((unit >> 7) & 0x7F)  0x80|(unit & 0x7F)
//
// 0x81 is unassigned in Windows-1252, and every escape byte is 0x80 or above, so no escape holds
// "\", ":", ".", a space or a letter: paths are split, joined and compared as before, and a text
// of Windows-1252 characters only is the same bytes as ever. Only an escape the conversion itself
// makes is read as one; any other 0x81 is U+0081, as Windows reads that byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A UTF-16 unit: Windows' own wchar_t there (its wide API takes it as it is), char16_t elsewhere.
#ifdef _WIN32
using Utf16Unit = wchar_t;
#else
using Utf16Unit = char16_t;
#endif
using Utf16 = std::basic_string<Utf16Unit>;
using Utf16View = std::basic_string_view<Utf16Unit>;

inline constexpr char kEscapeByte = '\x81';
inline constexpr size_t kEscapeSize = 4;  // bytes

// The Unicode character of Windows-1252 byte `byte`; each of the five unassigned bytes (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) reads as the C1 control of its own value, as Windows reads it.
char16_t Windows1252Unit(unsigned char byte);

// `text` in UTF-16, escapes unfolded. Never fails.
Utf16 ToUtf16(std::string_view text);
// `text` as program text; lossless (unpaired surrogates included). Never fails.
std::string FromUtf16(Utf16View text);

// Bytes of the character that starts at `text[at]`: kEscapeSize for an escape, else 1.
size_t CharacterSize(std::string_view text, size_t at);
// Whether `text` holds a character that Windows-1252 lacks.
bool HoldsEscape(std::string_view text);
// The length of `text` in UTF-16 units, as the system counts a path against MAX_PATH.
size_t Utf16Length(std::string_view text);

}  // namespace platform

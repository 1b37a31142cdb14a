// Windows-1252, the code page of the stored paths, to and from UTF-8 (manifests, host file
// names, listings).
#pragma once

#include <optional>
#include <string>

namespace pack {

// The Windows-1252 bytes of UTF-8 `text`. nullopt when `text` is not valid UTF-8 or holds a
// character Windows-1252 cannot hold (also U+0000 and the C1 controls U+0080 to U+009F); then
// `bad` (when given) receives a description of the first such character, e.g. "U+4E2D".
std::optional<std::string> Utf8ToCp1252(const std::string& text, std::string* bad = nullptr);

// UTF-8 of Windows-1252 `bytes`; the five unassigned bytes (81 8D 8F 90 9D) become U+0081 and so
// on, as Windows maps them. Never fails.
std::string Cp1252ToUtf8(const std::string& bytes);

// Windows-1252 `path` with its letters in one case, as Windows compares file names: a-z and the
// accented letters (e-acute and E-acute alike, s-caron, oe, z-caron, y-diaeresis). Never fails.
std::string FoldCaseCp1252(std::string path);

// UTF-8 `text` as a terminal may be shown it: control characters (below U+0020, U+007F, U+0080
// to U+009F) and bytes that are not UTF-8 are written as escapes ("\x01", "\u0085", "\xE9");
// everything else is kept. Never fails.
std::string EscapedUtf8(const std::string& text);

// The UTF-8 of Windows-1252 `bytes` with control characters and the five unassigned bytes written
// as "\xNN" escapes; a character Windows-1252 lacks, carried as the installer carries it
// (platform/text.h), as itself ("\uD800" for a surrogate alone). Never fails.
std::string EscapedCp1252(const std::string& bytes);

}  // namespace pack

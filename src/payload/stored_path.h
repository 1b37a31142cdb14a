// The rule every stored path obeys, for the packer that writes it and the installer that writes
// the file it names: an absolute drive path, "X:\" and then one or more names separated by single
// "\", each name one that Windows creates as it is written. Anything else could land elsewhere
// than it says (a relative path lands in the working folder, ".." and "/" climb out of the folder
// it names, a device name opens the device), so it is refused whole.
#pragma once

#include <cstddef>
#include <string_view>

namespace payload {

// Why a stored path breaks the rule; kNone when it keeps it. The first fault found, in this order.
enum class PathFault {
  kNone,
  kEmpty,
  kTooLong,           // 260 bytes or more: no room for the terminating zero of a Windows path
  kNotDrivePath,      // does not begin with a letter, ":" and "\"
  kForwardSlash,      // "/" anywhere: only "\" separates
  kEmptyName,         // "\\", or a "\" at the end
  kDotName,           // a name "." or ".."
  kControlCharacter,  // a byte below 32
  kReservedCharacter, // one of < > : " | ? * after the drive
  kTrailingDotOrSpace,// a name ending in "." or " ", which Windows would strip
  kDeviceName,        // CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9, LPT1-9, also with an extension
};

// Stored paths this long or longer are refused, in bytes.
inline constexpr size_t kMaxStoredPathBytes = 260;

// The first fault of `path` (Windows-1252 bytes), kNone when it keeps the rule. Never fails.
PathFault CheckStoredPath(std::string_view path);

// The first fault of one name between separators (kNone, kEmptyName, kDotName,
// kControlCharacter, kReservedCharacter, kTrailingDotOrSpace or kDeviceName); the folder box
// holds the installation folder's names to the same rule. Never fails.
PathFault CheckStoredName(std::string_view name);

inline bool IsSoundStoredPath(std::string_view path) {
  return CheckStoredPath(path) == PathFault::kNone;
}

// A short English phrase for `fault` that follows "stored path ... is refused: ", for the
// packer's messages, e.g. "holds a name \".\" or \"..\"".
const char* Describe(PathFault fault);

}  // namespace payload

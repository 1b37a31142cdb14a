/*
 * Checks a path as text alone, without touching the disk, and reports the first fault found.
 * CheckStoredPath tests the path as a whole, cuts what follows the drive at each "\" and passes
 * the pieces one by one to CheckStoredName, which also works alone on a single name. The order of
 * the tests decides which fault is reported when a path has several.
 */
#include "payload/stored_path.h"

namespace payload {
namespace {

// Only a-z changes, whatever the locale; bytes above 127 pass through as they are.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether `a` equals the upper-case `upper`, letter case of a-z ignored.
bool SameIgnoringCase(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != upper[i]) return false;
  return true;
}

// Whether `name` opens a device rather than a file: the part before the first "." (trailing
// spaces ignored, as Windows ignores them) is a device name in any letter case. COM and LPT
// take a digit 1 to 9 or a superscript 1, 2 or 3 (Windows-1252 B9, B2, B3), as Windows counts
// them.
bool IsDeviceName(std::string_view name) {
  // Without a dot, find gives npos and substr takes the whole name. "con .txt" is cut to "con "
  // and then, without the space, to "con", a device.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (SameIgnoringCase(base, device)) return true;
  // The numbered devices have exactly four bytes, so "COM" and "COM10" leave here as ordinary
  // names and base[3] below is in range.
  if (base.size() != 4) return false;
  const char digit = base[3];
  const bool numbered = (digit >= '1' && digit <= '9') || digit == '\xB9' || digit == '\xB2' ||
                        digit == '\xB3';
  const std::string_view stem = base.substr(0, 3);
  return numbered && (SameIgnoringCase(stem, "COM") || SameIgnoringCase(stem, "LPT"));
}

}  // namespace

PathFault CheckStoredName(std::string_view name) {
  if (name.empty()) return PathFault::kEmptyName;
  if (name == "." || name == "..") return PathFault::kDotName;
  for (char c : name) {
    // Where char is signed, bytes from 128 up are negative; without the cast they would count as
    // control characters.
    if (static_cast<unsigned char>(c) < 32) return PathFault::kControlCharacter;
  }
  // A second loop keeps the order of the faults: a name with "?" before a byte 1 still reports
  // kControlCharacter.
  for (char c : name) {
    switch (c) {
      case '<': case '>': case ':': case '"': case '|': case '?': case '*':
        return PathFault::kReservedCharacter;
      default:
        break;
    }
  }
  if (name.back() == '.' || name.back() == ' ') return PathFault::kTrailingDotOrSpace;
  if (IsDeviceName(name)) return PathFault::kDeviceName;
  return PathFault::kNone;
}

PathFault CheckStoredPath(std::string_view path) {
  if (path.empty()) return PathFault::kEmpty;
  if (path.size() >= kMaxStoredPathBytes) return PathFault::kTooLong;
  // The size is tested first, so the three bytes read after it exist.
  if (path.size() < 3 || !IsLetter(path[0]) || path[1] != ':' || path[2] != '\\')
    return PathFault::kNotDrivePath;
  if (path.find('/') != std::string_view::npos) return PathFault::kForwardSlash;
  std::string_view rest = path.substr(3);
  // For "C:\a\b", rest is "a\b": "a" is checked, then "b", where no "\" is left and the loop ends.
  // "C:\" alone and "C:\a\" both end with an empty rest, which gives kEmptyName.
  for (;;) {
    const size_t cut = rest.find('\\');
    const PathFault fault = CheckStoredName(rest.substr(0, cut));
    if (fault != PathFault::kNone) return fault;
    if (cut == std::string_view::npos) return PathFault::kNone;
    rest = rest.substr(cut + 1);
  }
}

const char* Describe(PathFault fault) {
  switch (fault) {
    case PathFault::kNone: return "sound";
    case PathFault::kEmpty: return "empty";
    case PathFault::kTooLong: return "260 bytes or more";
    case PathFault::kNotDrivePath: return "not an absolute drive path such as C:\\folder\\file";
    case PathFault::kForwardSlash: return "holds \"/\"; only \"\\\" separates names";
    case PathFault::kEmptyName: return "holds an empty name (\"\\\\\", or \"\\\" at the end)";
    case PathFault::kDotName: return "holds a name \".\" or \"..\"";
    case PathFault::kControlCharacter: return "holds a control character";
    case PathFault::kReservedCharacter: return "holds one of < > : \" | ? * after the drive";
    case PathFault::kTrailingDotOrSpace:
      return "holds a name ending in \".\" or a space, which Windows would drop";
    case PathFault::kDeviceName:
      return "holds a device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, ...)";
  }
  // Reached only by a value that is no PathFault enumerator.
  return "refused";
}

}  // namespace payload

// One table of stored paths and what the stored-path rule finds in each, shared by the tests of
// the rule itself, the packer (which refuses such a path in a manifest) and the installer (which
// installs nothing from such an entry on).
#pragma once

#include <string>
#include <vector>

#include "payload/stored_path.h"

namespace storedpathcases {

struct Case {
  std::string path;  // Windows-1252 bytes
  payload::PathFault fault;
};

inline std::vector<Case> Cases() {
  using F = payload::PathFault;
  return {
      // Sound: what the demo product and any product packed from Windows files carry.
      {"C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Glimfold.exe", F::kNone},
      {"C:\\windows\\system32\\kelrun.exe", F::kNone},
      {"d:\\a", F::kNone},
      {"C:\\Donn\xE9" "es\\caf\xE9 cr\xE8me.txt", F::kNone},
      {"C:\\a.b.c\\file name with spaces.txt", F::kNone},
      {"C:\\a\\...x", F::kNone},
      {"C:\\console.txt", F::kNone},  // a device name must be the whole base name
      {"C:\\COM10.log", F::kNone},
      {"C:\\LPT\\nul-not.txt", F::kNone},
      {"C:\\" + std::string(255, 'x'), F::kNone},  // 258 bytes
      // Not an absolute drive path: lands relative to the working folder or the current drive.
      {"", F::kEmpty},
      {"Glimfold.exe", F::kNotDrivePath},
      {"\\Windows\\x.dll", F::kNotDrivePath},
      {"C:Windows\\x.dll", F::kNotDrivePath},
      {"\\\\server\\share\\x.dll", F::kNotDrivePath},
      {"\\\\?\\C:\\x.dll", F::kNotDrivePath},
      {"1:\\x.dll", F::kNotDrivePath},
      {"C:", F::kNotDrivePath},
      {"C:\\" + std::string(257, 'x'), F::kTooLong},  // 260 bytes
      // Climbing out of the folder the path names.
      {"C:\\Program Files\\a/../../../windows/x.dll", F::kForwardSlash},
      {"C:/x.dll", F::kNotDrivePath},
      {"C:\\a\\..\\..\\windows\\x.dll", F::kDotName},
      {"C:\\a\\.\\x.dll", F::kDotName},
      {"C:\\a\\..", F::kDotName},
      {"C:\\", F::kEmptyName},
      {"C:\\a\\\\x.dll", F::kEmptyName},
      {"C:\\a\\", F::kEmptyName},
      // Names Windows would not create as written.
      {"C:\\a\\x\x01y.dll", F::kControlCharacter},
      {"C:\\a\\x\x1F", F::kControlCharacter},
      {"C:\\a\\file.txt:stream", F::kReservedCharacter},
      {"C:\\a\\wh?t.txt", F::kReservedCharacter},
      {"C:\\a\\<x>", F::kReservedCharacter},
      {"C:\\a\\name.", F::kTrailingDotOrSpace},
      {"C:\\a\\name ", F::kTrailingDotOrSpace},
      // Devices, in any case, with an extension, or as a folder.
      {"C:\\a\\CON", F::kDeviceName},
      {"C:\\a\\nul.txt", F::kDeviceName},
      {"C:\\a\\Com1.log", F::kDeviceName},
      {"C:\\a\\LPT9", F::kDeviceName},
      {"C:\\a\\aux .txt", F::kDeviceName},
      {"C:\\a\\COM\xB9", F::kDeviceName},
      {"C:\\a\\conout$", F::kDeviceName},
      {"C:\\PRN\\x.txt", F::kDeviceName},
  };
}

}  // namespace storedpathcases

// Settings files through the system's profile-file functions, in their wide form: the file is
// named whole; the file itself is ANSI text, so a value that holds a character the ANSI code
// page lacks is written with "?" in its place, as any ANSI writer of it would.
#pragma once

#include "platform/platform.h"

namespace platform {

class Win32IniFiles : public IniFiles {
 public:
  // `file` should be a full path (a bare name lands in the Windows folder). False when the system
  // refuses the write: a missing folder, a read-only file, no right to write there.
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override;
  std::string ReadString(const std::string& file, const char* section,
                         const char* key) override;
};

}  // namespace platform

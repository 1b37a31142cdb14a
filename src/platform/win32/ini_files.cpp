#include "platform/win32/ini_files.h"

#include <windows.h>

namespace platform {

bool Win32IniFiles::WriteString(const std::string& file, const std::string& section,
                                const std::string& key, const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
         0;
}

}  // namespace platform

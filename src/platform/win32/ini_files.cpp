#include "platform/win32/ini_files.h"

#include <windows.h>

namespace platform {

bool Win32IniFiles::WriteString(const std::string& file, const std::string& section,
                                const std::string& key, const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
         0;
}

std::string Win32IniFiles::ReadString(const std::string& file, const char* section,
                                      const char* key) {
  // Paths and the settings values are at most MAX_PATH characters; a longer value is cut, as
  // the system cuts it.
  char buffer[1024];
  DWORD length = GetPrivateProfileStringA(section, key, "", buffer,
                                          sizeof buffer, file.c_str());
  return std::string(buffer, length);
}

}  // namespace platform

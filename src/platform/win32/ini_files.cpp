#include "platform/win32/ini_files.h"

#include <windows.h>

#include "platform/text.h"
#include "platform/win32/text1252.h"

namespace platform {

bool Win32IniFiles::WriteString(const std::string& file, const std::string& section,
                                const std::string& key, const std::string& value) {
  return WritePrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(),
                                    Widen(value).c_str(), Widen(file).c_str()) != 0;
}

std::string Win32IniFiles::ReadString(const std::string& file, const char* section,
                                      const char* key) {
  // Paths and the settings values are at most MAX_PATH characters; a longer value is cut, as
  // the system cuts it.
  wchar_t buffer[1024];
  DWORD length = GetPrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), L"", buffer,
                                          sizeof buffer / sizeof buffer[0], Widen(file).c_str());
  return FromUtf16(Utf16View(buffer, length));
}

}  // namespace platform

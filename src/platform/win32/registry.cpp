/*
 * Opens, creates and deletes keys under HKEY_LOCAL_MACHINE, and sets or deletes values in them.
 * Open hands out an object that owns its HKEY, through which values are changed; DeleteKey works
 * from a path alone. Failure shows as null or false, without the system's reason.
 */
#include "platform/win32/registry.h"

#include <windows.h>

#include "platform/win32/text1252.h"

namespace platform {
namespace {

class Win32RegistryKey : public RegistryKey {
 public:
  explicit Win32RegistryKey(HKEY key) : key_(key) {}
  ~Win32RegistryKey() override { RegCloseKey(key_); }
  // A copy would close the same HKEY a second time.
  Win32RegistryKey(const Win32RegistryKey&) = delete;
  Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;

  bool SetString(const std::string& name, const std::string& value) override {
    // c_str() ends in the zero character that REG_SZ data carries.
    const std::wstring wide = Widen(value);
    // The size is in bytes with the zero counted: "abc" takes (3 + 1) * 2 = 8.
    return RegSetValueExW(key_, Widen(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(wide.c_str()),
                          static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
  }

  bool DeleteValue(const std::string& name) override {
    return RegDeleteValueW(key_, Widen(name).c_str()) == ERROR_SUCCESS;
  }

 private:
  HKEY key_;
};

}  // namespace

std::unique_ptr<RegistryKey> Win32Registry::Open(const std::string& path, bool create) {
  HKEY key = nullptr;
  LONG result;
  // Creating also opens a key that already exists; without it, a missing key gives null.
  if (create) {
    result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, Widen(path).c_str(), 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  } else {
    result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, Widen(path).c_str(), 0, KEY_ALL_ACCESS, &key);
  }
  if (result != ERROR_SUCCESS) return nullptr;
  return std::make_unique<Win32RegistryKey>(key);
}

bool Win32Registry::DeleteKey(const std::string& path) {
  // Fails while the key has subkeys, so those must be deleted first.
  return RegDeleteKeyW(HKEY_LOCAL_MACHINE, Widen(path).c_str()) == ERROR_SUCCESS;
}

}  // namespace platform

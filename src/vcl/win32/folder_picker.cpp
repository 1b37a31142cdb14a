#include "vcl/win32/folder_picker.h"

#include <shlobj.h>

#include "platform/win32/text1252.h"

namespace vcl::win32 {

std::optional<std::string> PickFolder(HWND owner, const std::wstring& title) {
  BROWSEINFOW bi = {};
  bi.hwndOwner = owner;
  bi.pidlRoot = nullptr;  // the desktop
  bi.lpszTitle = title.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  if (!pidl) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  BOOL ok = SHGetPathFromIDListW(pidl, path);
  CoTaskMemFree(pidl);
  if (!ok || !path[0]) return std::nullopt;
  if (auto exact = platform::NarrowExact(path)) return exact;
  wchar_t short_path[MAX_PATH] = {};
  DWORD n = GetShortPathNameW(path, short_path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    if (auto exact = platform::NarrowExact(short_path)) return exact;
  }
  // Whole, so that the folder box shows it and Next says why it cannot be installed into.
  return platform::Narrow(path);
}

}  // namespace vcl::win32

/*
 * Looks up shell folders, builds shortcuts through COM and opens files. Paths go out through Widen
 * and come back through Narrow. CreateShellLink gathers three interface pointers to one COM object
 * and hands them to a Win32ShellLink, whose setters fill in the link before Save writes it. A
 * failed folder lookup gives nullopt, a failed link creation throws, and a link's setters and Save
 * return false.
 */
#include "platform/win32/shell.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/win32/system_text.h"
#include "platform/win32/text1252.h"

namespace platform {
namespace {

// Holds one reference on each of three interfaces of the same COM object. Copying is deleted
// because a copy would release those references a second time.
class Win32ShellLink : public ShellLink {
 public:
  // Takes over the caller's references without AddRef. All three must be non-null, as the
  // destructor calls Release on each unchecked.
  Win32ShellLink(IUnknown* object, IShellLinkW* link, IPersistFile* file)
      : object_(object), link_(link), file_(file) {}
  ~Win32ShellLink() override {
    file_->Release();
    link_->Release();
    object_->Release();
  }
  Win32ShellLink(const Win32ShellLink&) = delete;
  Win32ShellLink& operator=(const Win32ShellLink&) = delete;

  bool SetPath(const std::string& path) override {
    return SUCCEEDED(link_->SetPath(Widen(path).c_str()));
  }
  bool SetWorkingDirectory(const std::string& folder) override {
    return SUCCEEDED(link_->SetWorkingDirectory(Widen(folder).c_str()));
  }
  bool SetIconLocation(const std::string& path, int index) override {
    return SUCCEEDED(link_->SetIconLocation(Widen(path).c_str(), index));
  }

  // The setters change only the object in memory; this writes the link file. FALSE saves without
  // making link_path the object's current file.
  bool Save(const std::string& link_path) override {
    return SUCCEEDED(file_->Save(Widen(link_path).c_str(), FALSE));
  }

 private:
  IUnknown* object_;
  IShellLinkW* link_;
  IPersistFile* file_;
};

// The cast keeps the bit pattern of a negative HRESULT: 0x800401F0, if the system had no text for
// it, would read "System error 0x800401F0.".
std::string HresultText(HRESULT result) {
  return SystemErrorText(static_cast<uint32_t>(result));
}

}  // namespace

std::optional<std::string> Win32Shell::SpecialFolderPath(SpecialFolder folder) {
  // In the order of SpecialFolder.
  static constexpr int kCsidl[] = {
      CSIDL_PROGRAMS,     CSIDL_DESKTOPDIRECTORY,        CSIDL_PROFILE,
      CSIDL_PERSONAL,     CSIDL_MYPICTURES,              CSIDL_MYMUSIC,
      CSIDL_MYVIDEO,      CSIDL_APPDATA,                 CSIDL_LOCAL_APPDATA,
      CSIDL_STARTMENU,    CSIDL_COMMON_PROGRAMS,         CSIDL_COMMON_DESKTOPDIRECTORY,
      CSIDL_COMMON_APPDATA, CSIDL_PROGRAM_FILES,         CSIDL_PROGRAM_FILES_COMMON};
  // The enum value is the index, with no range check, so a new SpecialFolder needs its CSIDL at
  // the same position in the table.
  const int csidl = kCsidl[static_cast<int>(folder)];
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || list == nullptr) {
    return std::nullopt;
  }
  wchar_t path[MAX_PATH] = {};
  BOOL found = SHGetPathFromIDListW(list, path);
  // The item list belongs to the caller. Freeing it before the result is tested covers success and
  // failure alike.
  CoTaskMemFree(list);
  if (!found || path[0] == L'\0') return std::nullopt;
  return Narrow(path);
}

std::unique_ptr<ShellLink> Win32Shell::CreateShellLink() {
  IUnknown* object = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr,
                                    CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                    reinterpret_cast<void**>(&object));
  if (FAILED(result) || object == nullptr) {
    throw cw::Error("Cannot create the shell link object. " + HresultText(result));
  }
  IShellLinkW* link = nullptr;
  result = object->QueryInterface(IID_IShellLinkW, reinterpret_cast<void**>(&link));
  if (FAILED(result) || link == nullptr) {
    // No Win32ShellLink owns the references yet, so each failure path releases those obtained so
    // far before it throws.
    object->Release();
    throw cw::Error("The shell link object has no IShellLinkW interface. " + HresultText(result));
  }
  IPersistFile* file = nullptr;
  result = object->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (FAILED(result) || file == nullptr) {
    link->Release();
    object->Release();
    throw cw::Error("The shell link object has no IPersistFile interface. " +
                    HresultText(result));
  }
  return std::make_unique<Win32ShellLink>(object, link, file);
}

void Win32Shell::Open(uintptr_t owner_window, const std::string& file) {
  // ShellExecute shows its own error box on some systems when the file is missing, which would
  // stop the installation behind a message in the system's words; ShellExecuteExW with
  // SEE_MASK_FLAG_NO_UI starts the program the same way and stays silent. SEE_MASK_NOASYNC makes
  // the start complete before returning; the started program itself is not waited for.
  const std::wstring wide = Widen(file);
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.hwnd = reinterpret_cast<HWND>(owner_window);
  info.lpVerb = L"open";
  info.lpFile = wide.c_str();
  info.lpParameters = nullptr;
  info.lpDirectory = nullptr;
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&info);
}

}  // namespace platform

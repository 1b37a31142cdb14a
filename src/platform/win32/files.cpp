#include "platform/win32/files.h"

#include <windows.h>

#include "platform/win32/system_text.h"
#include "platform/win32/text1252.h"

namespace platform {
namespace {

// Positions from 2 GiB on are refused, as the installer's own file can never be that large.
constexpr uint64_t kSeekLimit = uint64_t{1} << 31;

class Win32File : public File {
 public:
  Win32File(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~Win32File() override { CloseHandle(handle_); }
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  uint64_t Size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size)) Fail("Cannot get the size of file");
    return static_cast<uint64_t>(size.QuadPart);
  }

  void Seek(uint64_t offset) override {
    if (offset >= kSeekLimit) {
      throw cw::IoError("Cannot move to offset " + std::to_string(offset) + " in file \"" +
                        path_ + "\". Positions from 2 GB on are not supported.");
    }
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) Fail("Cannot move in file");
  }

  size_t Read(void* buffer, size_t count) override {
    // One ReadFile takes at most 4 GiB - 1; a disk file delivers all it has in one call.
    DWORD wanted = count > MAXDWORD ? MAXDWORD : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, wanted, &got, nullptr)) Fail("Cannot read file");
    return got;
  }

  void Write(const void* buffer, size_t count) override {
    const char* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
      DWORD chunk = count > 0x10000000 ? 0x10000000 : static_cast<DWORD>(count);
      DWORD written = 0;
      if (!WriteFile(handle_, bytes, chunk, &written, nullptr)) Fail("Cannot write file");
      // A successful write of nothing would loop forever; report it as the disk being full.
      if (written == 0) {
        throw cw::IoError("Cannot write file \"" + path_ + "\". " +
                          SystemErrorText(ERROR_DISK_FULL));
      }
      bytes += written;
      count -= written;
    }
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    std::string reason = LastErrorText();
    throw cw::IoError(std::string(what) + " \"" + path_ + "\". " + reason);
  }

  HANDLE handle_;
  std::string path_;
};

}  // namespace

std::unique_ptr<File> Win32FileSystem::OpenRead(const std::string& path) {
  HANDLE handle = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    std::string reason = LastErrorText();
    throw cw::IoError("Cannot open file \"" + path + "\". " + reason);
  }
  return std::make_unique<Win32File>(handle, path);
}

std::unique_ptr<File> Win32FileSystem::Create(const std::string& path) {
  // A file that is not there yet is made new rather than truncated: Wine truncates with
  // ftruncate, and Linux's ext4 then writes the whole file out when it is closed (about 0.3 ms
  // per MB, all inside CloseHandle). An existing file is truncated, as always.
  const std::wstring wide = Widen(path);
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
    handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    std::string reason = LastErrorText();
    throw cw::IoError("Cannot create file \"" + path + "\". " + reason);
  }
  return std::make_unique<Win32File>(handle, path);
}

bool Win32FileSystem::CreateFolder(const std::string& path) {
  return CreateDirectoryW(Widen(path).c_str(), nullptr) != 0;
}

bool Win32FileSystem::FolderExists(const std::string& path) {
  DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

PathKind Win32FileSystem::KindOf(const std::string& path) {
  DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNone;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kFile;
}

namespace {

// Attributes that keep a file or folder from being deleted (read-only), or that the user did not
// set for us to keep (hidden, system): cleared before removal.
constexpr DWORD kKeepingAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Runs `remove` (given the path in UTF-16) with the keeping attributes of `path` cleared; puts
// them back when it fails.
template <typename Remove>
bool WithAttributesCleared(const std::string& path, Remove remove) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  const bool clear =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKeepingAttributes) != 0;
  if (clear) SetFileAttributesW(wide.c_str(), attributes & ~kKeepingAttributes);
  if (remove(wide)) return true;
  const DWORD error = GetLastError();
  if (clear) SetFileAttributesW(wide.c_str(), attributes);
  SetLastError(error);
  return false;
}

constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingRenames[] = L"PendingFileRenameOperations";

// The list as the system keeps it: zero-ended strings in pairs, the source in NT form
// ("\??\C:\...") and its new name (empty: remove), closed by one more zero. Empty when none.
std::wstring PendingRenames() {
  std::wstring data;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return data;
  }
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, kPendingRenames, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_MULTI_SZ) {
    data.resize(size / sizeof(wchar_t) + 1);
    if (RegQueryValueExW(key, kPendingRenames, nullptr, &type,
                         reinterpret_cast<BYTE*>(&data[0]), &size) != ERROR_SUCCESS) {
      size = 0;
    }
    data.resize(size / sizeof(wchar_t));
  }
  RegCloseKey(key);
  return data;
}

// Calls `pair(at, from, length, removal, whole)` for each pair of `data`: where it begins, where
// its source begins without the NT prefix and its length, whether it is a removal (its new name
// empty), and the pair's whole length with both zeros.
template <typename Pair>
void ForEachPair(const std::wstring& data, Pair pair) {
  size_t at = 0;
  while (at < data.size() && data[at] != L'\0') {
    const size_t source_end = data.find(L'\0', at);
    if (source_end == std::wstring::npos) return;
    size_t target_end = data.find(L'\0', source_end + 1);
    if (target_end == std::wstring::npos) target_end = data.size();
    size_t from = at;
    if (data.compare(at, 4, L"\\??\\") == 0) from += 4;
    pair(at, from, source_end - from, target_end == source_end + 1, target_end + 1 - at);
    at = target_end + 1;
  }
}

}  // namespace

bool Win32FileSystem::RemoveFile(const std::string& path) {
  return WithAttributesCleared(path, [](const std::wstring& wide) {
    return DeleteFileW(wide.c_str()) != 0;
  });
}

bool Win32FileSystem::RemoveFolder(const std::string& path) {
  return WithAttributesCleared(path, [](const std::wstring& wide) {
    return RemoveDirectoryW(wide.c_str()) != 0;
  });
}

bool Win32FileSystem::RemoveAtRestart(const std::string& path) {
  // The system deletes it as it is then: a read-only file would stay.
  return WithAttributesCleared(path, [](const std::wstring& wide) {
    return MoveFileExW(wide.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
  });
}

bool Win32FileSystem::Rename(const std::string& from, const std::string& to) {
  return MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), 0) != 0;
}

std::vector<std::string> Win32FileSystem::RemovalsAtRestart() {
  std::vector<std::string> due;
  const std::wstring data = PendingRenames();
  ForEachPair(data, [&](size_t, size_t from, size_t length, bool removal, size_t) {
    if (removal) due.push_back(Narrow(data.substr(from, length)));
  });
  return due;
}

bool Win32FileSystem::CancelRemovalAtRestart(const std::string& path) {
  const std::wstring wanted = Widen(path);
  const std::wstring data = PendingRenames();
  std::wstring kept;
  bool found = false;
  ForEachPair(data, [&](size_t at, size_t from, size_t length, bool removal, size_t whole) {
    if (removal && CompareStringOrdinal(data.c_str() + from, int(length), wanted.c_str(),
                                        int(wanted.size()), TRUE) == CSTR_EQUAL) {
      found = true;
    } else {
      kept.append(data, at, whole);
    }
  });
  if (!found) return true;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  LONG rc;
  if (kept.empty()) {
    rc = RegDeleteValueW(key, kPendingRenames);
  } else {
    kept += L'\0';
    rc = RegSetValueExW(key, kPendingRenames, 0, REG_MULTI_SZ,
                        reinterpret_cast<const BYTE*>(kept.data()),
                        DWORD(kept.size() * sizeof(wchar_t)));
  }
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

std::optional<DiskSpace> Win32FileSystem::GetDiskSpace(const std::string& path) {
  ULARGE_INTEGER free_to_caller, total, total_free;
  if (!GetDiskFreeSpaceExW(Widen(path).c_str(), &free_to_caller, &total, &total_free)) {
    return std::nullopt;
  }
  DiskSpace space;
  space.free_to_caller = free_to_caller.QuadPart;
  space.total = total.QuadPart;
  space.total_free = total_free.QuadPart;
  return space;
}

}  // namespace platform

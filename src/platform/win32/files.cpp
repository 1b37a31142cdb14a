#include "platform/win32/files.h"

#include <windows.h>
#include <winioctl.h>

#include "platform/win32/system_text.h"
#include "platform/win32/text1252.h"

namespace platform {
namespace {

// Positions from 2 GiB on are refused, as the installer's own file can never be that large.
constexpr uint64_t kSeekLimit = uint64_t{1} << 31;

// The decimal digits of `value`, as std::to_string gives them, by subtracting powers of ten:
// a 32-bit program would otherwise carry the runtime's 64-bit division for this one message.
std::string DecimalText(uint64_t value) {
  uint64_t powers[20] = {1};  // 1, 10, ... up to the largest not above value
  int count = 1;
  while (powers[count - 1] <= UINT64_MAX / 10 && powers[count - 1] * 10 <= value) {
    powers[count] = powers[count - 1] * 10;
    ++count;
  }
  std::string text;
  while (count > 0) {
    const uint64_t power = powers[--count];
    char digit = '0';
    while (value >= power) {
      value -= power;
      ++digit;
    }
    text += digit;
  }
  return text;
}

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
      throw cw::IoError("Cannot move to offset " + DecimalText(offset) + " in file \"" +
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

  bool SetSparse(bool sparse) override {
    if (sparse) {
      DWORD flags = 0;
      if (!GetVolumeInformationByHandleW(handle_, nullptr, 0, nullptr, nullptr, &flags, nullptr,
                                         0) ||
          (flags & FILE_SUPPORTS_SPARSE_FILES) == 0) {
        return false;
      }
    }
    FILE_SET_SPARSE_BUFFER set{};
    set.SetSparse = sparse ? TRUE : FALSE;
    DWORD returned = 0;
    return DeviceIoControl(handle_, FSCTL_SET_SPARSE, &set, sizeof set, nullptr, 0, &returned,
                           nullptr) != 0;
  }

  bool Flush() override { return FlushFileBuffers(handle_) != 0; }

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

std::unique_ptr<File> Win32FileSystem::OpenToAppend(const std::string& path, uint64_t size) {
  HANDLE handle = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(size);
  if (handle != INVALID_HANDLE_VALUE &&
      (!SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) || !SetEndOfFile(handle))) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    SetLastError(error);
    handle = INVALID_HANDLE_VALUE;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    std::string reason = LastErrorText();
    throw cw::IoError("Cannot open file \"" + path + "\". " + reason);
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

// Calls `pair(at, from, length, removal, whole, onto, onto_length)` for each pair of `data`: where
// it begins, where its source begins without the NT prefix and its length, whether it is a
// removal (its new name empty), the pair's whole length with both zeros, and where its new name
// begins without the replace mark "!" and the NT prefix, and that name's length.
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
    size_t onto = source_end + 1;
    if (onto < target_end && data[onto] == L'!') ++onto;
    if (data.compare(onto, 4, L"\\??\\") == 0) onto += 4;
    if (onto > target_end) onto = target_end;
    pair(at, from, source_end - from, target_end == source_end + 1, target_end + 1 - at, onto,
         target_end - onto);
    at = target_end + 1;
  }
}

}  // namespace

bool Win32FileSystem::RemoveFile(const std::string& path) {
  std::unique_ptr<Item> item = OpenItem(path);
  return item && item->kind == PathKind::kFile && item->Remove();
}

bool Win32FileSystem::RemoveFolder(const std::string& path) {
  std::unique_ptr<Item> item = OpenItem(path);
  return item && item->kind == PathKind::kFolder && item->Remove();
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

namespace {

// The sources of the pending removals, or the new names of the pending renames.
std::vector<std::string> PendingPaths(bool renames) {
  std::vector<std::string> paths;
  const std::wstring data = PendingRenames();
  ForEachPair(data, [&](size_t, size_t from, size_t length, bool removal, size_t, size_t to,
                        size_t to_length) {
    if (removal != renames) paths.push_back(Narrow(renames ? data.substr(to, to_length)
                                                           : data.substr(from, length)));
  });
  return paths;
}

}  // namespace

std::vector<std::string> Win32FileSystem::RemovalsAtRestart() { return PendingPaths(false); }

std::vector<std::string> Win32FileSystem::RenamesOntoAtRestart() { return PendingPaths(true); }

bool Win32FileSystem::CancelRemovalAtRestart(const std::string& path) {
  const std::wstring wanted = Widen(path);
  const std::wstring data = PendingRenames();
  std::wstring kept;
  bool found = false;
  const auto same = [&](size_t at, size_t length) {
    return CompareStringOrdinal(data.c_str() + at, int(length), wanted.c_str(),
                                int(wanted.size()), TRUE) == CSTR_EQUAL;
  };
  ForEachPair(data, [&](size_t at, size_t from, size_t length, bool removal, size_t whole,
                        size_t to, size_t to_length) {
    if (removal ? same(from, length) : same(to, to_length)) {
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

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenShared(const std::wstring& wide, DWORD access, DWORD flags) {
  return CreateFileW(wide.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

ItemIdentity IdentityIn(const BY_HANDLE_FILE_INFORMATION& info) {
  ItemIdentity id;
  id.volume = info.dwVolumeSerialNumber;
  id.index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return id;
}

class Win32Item : public Item {
 public:
  Win32Item(HANDLE handle, bool deletable, DWORD attributes)
      : handle_(handle), deletable_(deletable), attributes_(attributes) {}
  ~Win32Item() override { CloseHandle(handle_); }
  Win32Item(const Win32Item&) = delete;
  Win32Item& operator=(const Win32Item&) = delete;

  bool Remove() override {
    if (!deletable_) return false;
    // What FileBasicInfo may set: not the folder and reparse bits; 0 would change nothing.
    const DWORD settable = attributes_ & ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    const bool clear = (attributes_ & kKeepingAttributes) != 0;
    if (clear) SetAttributes(settable & ~kKeepingAttributes);
    FILE_DISPOSITION_INFO disposition = {TRUE};
    if (SetFileInformationByHandle(handle_, FileDispositionInfo, &disposition,
                                   sizeof disposition)) {
      return true;
    }
    if (clear) SetAttributes(settable);
    return false;
  }

 private:
  void SetAttributes(DWORD attributes) {
    FILE_BASIC_INFO basic = {};  // zero times stay as they are
    basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(handle_, FileBasicInfo, &basic, sizeof basic);
  }

  HANDLE handle_;
  bool deletable_;
  DWORD attributes_;
};

// The handle's final path without the "\\?\" or "\\?\UNC\" prefix; "" when the system
// cannot tell (a volume without a drive letter, for one) or the path is longer than any the
// product makes.
std::string FinalPathOf(HANDLE handle) {
  wchar_t path[1024];
  const DWORD size = GetFinalPathNameByHandleW(handle, path, 1024,
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (size < 7 || size >= 1024) return "";
  // "\\?\UNC\server\share\..." from its "C" on, that made a "\\"; "\\?\C:\..." from
  // its drive letter.
  const bool unc = path[4] == L'U' && path[5] == L'N' && path[6] == L'C' && path[7] == L'\\';
  if (unc) path[6] = L'\\';
  return Narrow(path + (unc ? 6 : 4));
}

}  // namespace

std::unique_ptr<Item> Win32FileSystem::OpenItem(const std::string& path) {
  const std::wstring wide = Widen(path);
  const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
  HANDLE handle = OpenShared(wide, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, flags);
  const bool deletable = handle != INVALID_HANDLE_VALUE;
  // Held open by another program without delete sharing: the attributes can still be read.
  if (!deletable) handle = OpenShared(wide, FILE_READ_ATTRIBUTES, flags);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  FILE_BASIC_INFO basic;
  const bool known =
      GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != 0;
  auto item = std::make_unique<Win32Item>(handle, deletable, basic.FileAttributes);
  if (!known) return nullptr;
  const bool folder = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  item->kind = folder ? PathKind::kFolder : PathKind::kFile;
  item->link = (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // The volume's serial number takes the system a while (half a millisecond under Wine): read
  // for folders only.
  BY_HANDLE_FILE_INFORMATION info;
  if (folder) {
    if (!GetFileInformationByHandle(handle, &info)) return nullptr;
    item->identity = IdentityIn(info);
  }
  item->final_path = FinalPathOf(handle);
  return item;
}

std::optional<ItemIdentity> Win32FileSystem::IdentityOf(const std::string& path) {
  HANDLE handle = OpenShared(Widen(path), FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return IdentityIn(info);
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

std::optional<std::string> Win32FileSystem::LongPathName(const std::string& path) {
  // A long name past MAX_PATH could not be installed into anyway.
  std::wstring long_name(MAX_PATH, L'\0');
  const DWORD length = GetLongPathNameW(Widen(path).c_str(), &long_name[0], MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  long_name.resize(length);
  return Narrow(long_name);
}

}  // namespace platform

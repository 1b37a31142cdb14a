// Files and folders through kernel32's wide functions: a path is program text (platform/text.h),
// so a name outside the ANSI code page is opened whole.
#pragma once

#include "platform/platform.h"

namespace platform {

// Every file operation throws cw::IoError whose text names the file and gives the system's reason,
// e.g. "Cannot open file "C:\x.dat". The system cannot find the file specified."
class Win32FileSystem : public FileSystem {
 public:
  // GENERIC_READ, sharing read and write, existing files only.
  std::unique_ptr<File> OpenRead(const std::string& path) override;
  // GENERIC_WRITE, no sharing: a file held open by anyone fails. CREATE_NEW, and CREATE_ALWAYS
  // (truncating) when the file exists.
  std::unique_ptr<File> Create(const std::string& path) override;
  // Opens with GENERIC_WRITE and FILE_SHARE_READ, then SetEndOfFile at `size`.
  std::unique_ptr<File> OpenToAppend(const std::string& path, uint64_t size) override;
  // CreateDirectoryW with default security.
  bool CreateFolder(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  PathKind KindOf(const std::string& path) override;
  // The three removals clear a read-only, hidden or system attribute first (and put it back
  // when the removal fails): the system would not delete a read-only file, now or at the next
  // start.
  bool RemoveFile(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  bool RemoveAtRestart(const std::string& path) override;
  // MoveFileExA without MOVEFILE_REPLACE_EXISTING or MOVEFILE_COPY_ALLOWED.
  bool Rename(const std::string& from, const std::string& to) override;
  // PendingFileRenameOperations under HKLM\SYSTEM\CurrentControlSet\Control\Session Manager;
  // the cancel rewrites it without the removals of `path` and the renames onto it (deleting it
  // when nothing is left).
  std::vector<std::string> RemovalsAtRestart() override;
  std::vector<std::string> RenamesOntoAtRestart() override;
  bool CancelRemovalAtRestart(const std::string& path) override;
  // GetDiskFreeSpaceExW; nullopt when it fails (no such drive, device not ready).
  std::optional<DiskSpace> GetDiskSpace(const std::string& path) override;
  // CreateFileW with FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, for DELETE when
  // the sharing allows it and else for the attributes only; GetFileInformationByHandle and
  // GetFinalPathNameByHandleW. The removal is SetFileInformationByHandle(FileDispositionInfo).
  std::unique_ptr<Item> OpenItem(const std::string& path) override;
  std::optional<ItemIdentity> IdentityOf(const std::string& path) override;
  // GetLongPathNameW; nullopt when it fails or the long path passes MAX_PATH.
  std::optional<std::string> LongPathName(const std::string& path) override;
};

}  // namespace platform

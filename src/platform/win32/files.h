// Files and folders through kernel32's ANSI functions.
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
  // CreateDirectoryA with default security.
  bool CreateFolder(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  PathKind KindOf(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  bool RemoveAtRestart(const std::string& path) override;
  // GetDiskFreeSpaceExA; nullopt when it fails (no such drive, device not ready).
  std::optional<DiskSpace> GetDiskSpace(const std::string& path) override;
};

}  // namespace platform

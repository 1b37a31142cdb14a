// The installer's narrow interfaces to the system, one per service. Paths are Windows paths
// ("C:\\..."), texts Windows-1252; a name the system gives that Windows-1252 cannot spell comes
// whole, its other characters as escapes (platform/text.h). src/platform/win32 holds the real implementation, and
// src/platform/fake hand-written fakes that return what a test set and record what they were asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/helpers.h"
#include "platform/workers.h"

namespace platform {

// An open file. Every operation throws cw::IoError with the system's text on failure; the
// destructor closes the file.
class File {
 public:
  virtual ~File() = default;
  // Size in bytes.
  virtual uint64_t Size() = 0;
  // Moves to an absolute offset; offsets from 2^31 on fail, as for the installer's own file.
  virtual void Seek(uint64_t offset) = 0;
  // Reads up to `count` bytes into `buffer`; returns how many were read, 0 at the end.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes all `count` bytes.
  virtual void Write(const void* buffer, size_t count) = 0;
  // Makes a file open for writing sparse (true), so that a write past its end needs no zeros
  // written up to it first (NTFS writes them before such a write returns), or whole again
  // (false) once every byte is written. False when its file system has no sparse files (FAT,
  // exFAT), the system refuses, or the file is not of a kind that can be (this default).
  // Never throws.
  virtual bool SetSparse(bool sparse) { return false; }
  // Has the system put what was written on the disk itself (FlushFileBuffers), not only in its
  // cache; a write survives a killed process without it, a power cut only with it. False when the
  // system refused. A file that is only read need not do anything.
  virtual bool Flush() { return true; }
};

struct DiskSpace {
  uint64_t free_to_caller = 0;  // bytes available to the calling user (quotas applied)
  uint64_t total = 0;           // bytes
  uint64_t total_free = 0;      // bytes
};

enum class PathKind { kNone, kFile, kFolder };

// What the file system says an item is, whatever name reached it (another drive letter, a
// share, a link): its volume's serial number and its file index there.
struct ItemIdentity {
  uint32_t volume = 0;
  uint64_t index = 0;
  bool operator==(const ItemIdentity& other) const {
    return volume == other.volume && index == other.index;
  }
};

// A file or folder held open as itself: a link at the end of its path (symbolic link, junction,
// mount point) is not followed, so the facts and the removal are the link's own. Closed by the
// destructor, which is also when a removal takes effect.
class Item {
 public:
  virtual ~Item() = default;
  // Deletes the item through this very handle, so nothing can be swapped in between (a folder
  // only when empty; a link as a link); a read-only, hidden or system attribute is cleared first
  // and put back when it fails. False when it was not deleted (in use, not empty, refused).
  virtual bool Remove() = 0;

  PathKind kind = PathKind::kFile;  // kFile or kFolder
  bool link = false;                // a reparse point
  // A folder's (or a folder link's own); a file's is left {0, 0}: files are judged by the
  // folders they lie in, and the volume's number takes a while to read.
  ItemIdentity identity;
  // Where the system says the item lies, every link on the way followed, long names: "C:\\..."
  // or "\\\\server\\share\\..."; "" when it cannot tell.
  std::string final_path;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens for reading, letting others read and write meanwhile. Throws cw::IoError.
  virtual std::unique_ptr<File> OpenRead(const std::string& path) = 0;
  // Creates for writing, replacing (truncating) an existing file; no sharing. Throws cw::IoError.
  virtual std::unique_ptr<File> Create(const std::string& path) = 0;
  // Opens an existing file for writing, cut to its first `size` bytes and positioned after them;
  // others may read it meanwhile. Throws cw::IoError.
  virtual std::unique_ptr<File> OpenToAppend(const std::string& path, uint64_t size) = 0;
  // Creates one folder (its parent must exist); false when it was not created, also when it exists.
  virtual bool CreateFolder(const std::string& path) = 0;
  virtual bool FolderExists(const std::string& path) = 0;
  // Whether `path` names a file, a folder or nothing.
  virtual PathKind KindOf(const std::string& path) = 0;
  // Deletes one file; false when it was not deleted (missing, in use, refused).
  virtual bool RemoveFile(const std::string& path) = 0;
  // Removes one empty folder; false when it was not removed (missing, not empty, refused).
  virtual bool RemoveFolder(const std::string& path) = 0;
  // Has the system remove a file or empty folder when Windows next starts (MoveFileEx with
  // delay-until-reboot); false when the system refuses (for instance without administrator
  // rights).
  virtual bool RemoveAtRestart(const std::string& path) = 0;
  // Gives a file another name on the same volume, never replacing one there; false when it was
  // not renamed. A running program's file can be renamed, though not deleted.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // The paths the system is due to remove when Windows next starts (delay-until-reboot moves to
  // no new name, PendingFileRenameOperations), in its order; empty when none are due or the list
  // cannot be read.
  virtual std::vector<std::string> RemovalsAtRestart() = 0;
  // The new names of the renames due at the next start (a file moved onto them, replacing what
  // is there), in the list's order; empty when none are due or the list cannot be read.
  virtual std::vector<std::string> RenamesOntoAtRestart() = 0;
  // Takes every removal of `path` and every rename onto it (letter case aside) off that list, so
  // the file or folder stays as it is; false when the list could not be rewritten.
  virtual bool CancelRemovalAtRestart(const std::string& path) = 0;
  // GetDiskFreeSpaceEx for a folder path such as "C:\\"; nullopt when the system cannot tell.
  virtual std::optional<DiskSpace> GetDiskSpace(const std::string& path) = 0;
  // Opens what `path` names as an Item, for deleting where others let it be deleted and else for
  // looking only (Remove then fails); nullptr when nothing is there or it cannot be opened at all.
  // A file system that cannot tell what its items are gives nullptr always.
  virtual std::unique_ptr<Item> OpenItem(const std::string& /*path*/) { return nullptr; }
  // The identity of what `path` names, links followed; nullopt when nothing is there or the
  // system cannot tell.
  virtual std::optional<ItemIdentity> IdentityOf(const std::string& /*path*/) {
    return std::nullopt;
  }
  // `path` with every short (8.3) alias among its names replaced by the long name
  // (GetLongPathName); nullopt when the path does not exist or cannot be resolved.
  virtual std::optional<std::string> LongPathName(const std::string& path) = 0;
};

// Hands every call to another file system. A layer that watches or changes a few calls derives
// from it and overrides just those; failures are the inner one's.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}
  std::unique_ptr<File> OpenRead(const std::string& path) override {
    return inner_.OpenRead(path);
  }
  std::unique_ptr<File> Create(const std::string& path) override { return inner_.Create(path); }
  std::unique_ptr<File> OpenToAppend(const std::string& path, uint64_t size) override {
    return inner_.OpenToAppend(path, size);
  }
  bool CreateFolder(const std::string& path) override { return inner_.CreateFolder(path); }
  bool FolderExists(const std::string& path) override { return inner_.FolderExists(path); }
  PathKind KindOf(const std::string& path) override { return inner_.KindOf(path); }
  bool RemoveFile(const std::string& path) override { return inner_.RemoveFile(path); }
  bool RemoveFolder(const std::string& path) override { return inner_.RemoveFolder(path); }
  bool RemoveAtRestart(const std::string& path) override { return inner_.RemoveAtRestart(path); }
  bool Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
  std::vector<std::string> RemovalsAtRestart() override { return inner_.RemovalsAtRestart(); }
  std::vector<std::string> RenamesOntoAtRestart() override {
    return inner_.RenamesOntoAtRestart();
  }
  bool CancelRemovalAtRestart(const std::string& path) override {
    return inner_.CancelRemovalAtRestart(path);
  }
  std::optional<DiskSpace> GetDiskSpace(const std::string& path) override {
    return inner_.GetDiskSpace(path);
  }
  std::unique_ptr<Item> OpenItem(const std::string& path) override {
    return inner_.OpenItem(path);
  }
  std::optional<ItemIdentity> IdentityOf(const std::string& path) override {
    return inner_.IdentityOf(path);
  }
  std::optional<std::string> LongPathName(const std::string& path) override {
    return inner_.LongPathName(path);
  }

 protected:
  FileSystem& inner_;
};

class System {
 public:
  virtual ~System() = default;
  // The Windows and system directories as the system reports them, no trailing backslash.
  virtual std::string WindowsFolder() = 0;
  virtual std::string SystemFolder() = 0;
  // Full path of the running program's own file.
  virtual std::string ModuleFileName() = 0;
  // Whether the system's ANSI code page can write every character of `text` (what the settings
  // file and the system's ANSI readers of it hold).
  virtual bool FitsAnsiCodePage(const std::string& text) = 0;
  // The decimal separator of the user's regional settings.
  virtual char DecimalSeparator() = 0;
  // Claims the system-wide name `name` for this process until it ends (a named mutex, as
  // CreateMutex makes it); false when another process holds it already, also one of another user
  // that we may not open. A name the system cannot make for us (no right to the global
  // namespace) while no one holds it counts as claimed. Never fails.
  virtual bool ClaimName(const std::string& name) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, never going back; for measuring intervals.
  virtual int64_t TickMs() = 0;
  // Waits without handling messages.
  virtual void Sleep(int ms) = 0;
};

// A key of HKEY_LOCAL_MACHINE, open with full access; closed by the destructor.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // Writes a REG_SZ value stored with its terminating zero; false when the system refuses.
  virtual bool SetString(const std::string& name, const std::string& value) = 0;
  // Deletes a value; false when it did not exist or could not be deleted.
  virtual bool DeleteValue(const std::string& name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens HKEY_LOCAL_MACHINE\path with full access, creating it when `create`; nullptr when it
  // cannot be opened (or created).
  virtual std::unique_ptr<RegistryKey> Open(const std::string& path, bool create) = 0;
  // Deletes HKEY_LOCAL_MACHINE\path with its values (it must have no subkeys); false when it
  // was not deleted (missing or refused).
  virtual bool DeleteKey(const std::string& path) = 0;
};

class IniFiles {
 public:
  virtual ~IniFiles() = default;
  // WritePrivateProfileString: false when the system refuses the write.
  virtual bool WriteString(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& value) = 0;
  // GetPrivateProfileString of `key` in `section`: "" when the file, section or key is missing
  // (or the value empty).
  virtual std::string ReadString(const std::string& file, const char* section,
                                 const char* key) = 0;
};

// One shell-link object used through IShellLinkW and IPersistFile; released by the destructor.
class ShellLink {
 public:
  virtual ~ShellLink() = default;
  // Each false when the object refuses the value.
  virtual bool SetPath(const std::string& path) = 0;
  virtual bool SetWorkingDirectory(const std::string& folder) = 0;
  virtual bool SetIconLocation(const std::string& path, int index) = 0;
  // Saves to `link_path` (not made the object's current file).
  virtual bool Save(const std::string& link_path) = 0;
};

// The shell's folders: the two the installation puts shortcuts in, then the ones the uninstaller
// never removes, whatever a record says (the user's own known folders and the system's).
enum class SpecialFolder {
  kPrograms,            // CSIDL_PROGRAMS
  kDesktopDirectory,    // CSIDL_DESKTOPDIRECTORY
  kProfile,             // CSIDL_PROFILE
  kDocuments,           // CSIDL_PERSONAL
  kPictures,            // CSIDL_MYPICTURES
  kMusic,               // CSIDL_MYMUSIC
  kVideos,              // CSIDL_MYVIDEO
  kAppData,             // CSIDL_APPDATA
  kLocalAppData,        // CSIDL_LOCAL_APPDATA
  kStartMenu,           // CSIDL_STARTMENU
  kCommonPrograms,      // CSIDL_COMMON_PROGRAMS
  kCommonDesktop,       // CSIDL_COMMON_DESKTOPDIRECTORY
  kCommonAppData,       // CSIDL_COMMON_APPDATA
  kProgramFiles,        // CSIDL_PROGRAM_FILES
  kProgramFilesCommon,  // CSIDL_PROGRAM_FILES_COMMON
};

class Shell {
 public:
  virtual ~Shell() = default;
  // The current user's special folder (at most 260 characters); nullopt when it cannot be located.
  virtual std::optional<std::string> SpecialFolderPath(SpecialFolder folder) = 0;
  // A new shell-link object; throws cw::Error when the object or one of its interfaces
  // cannot be had.
  virtual std::unique_ptr<ShellLink> CreateShellLink() = 0;
  // ShellExecute "open" of `file`, owned by `owner_window` (a window handle, 0 for none), no
  // parameters or working folder, shown normally. No error box; the result is not examined.
  virtual void Open(uintptr_t owner_window, const std::string& file) = 0;
};

struct ProcessEntry {
  uint32_t id = 0;
  std::string exe_file;  // file name, or on some systems a full path
};

class Processes {
 public:
  virtual ~Processes() = default;
  // A fresh ToolHelp snapshot of the processes, in system order; nullopt when none can be taken.
  virtual std::optional<std::vector<ProcessEntry>> Snapshot() = 0;
  // Opens the process with PROCESS_TERMINATE only and terminates it with exit code 0; false
  // when it could not be opened or ended.
  virtual bool Terminate(uint32_t id) = 0;
};

// Everything the installation engine and the forms reach the system through.
struct Platform {
  FileSystem& files;
  System& system;
  Clock& clock;
  Registry& registry;
  IniFiles& ini;
  Shell& shell;
  Processes& processes;
  // Threads the extraction inflates entries on; nullptr: everything on the calling thread.
  Workers* workers = nullptr;
  // Processes that write whole entries for the extraction; nullptr: none.
  Helpers* helpers = nullptr;
};

}  // namespace platform

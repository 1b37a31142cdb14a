// A file system fake over real files: the Windows path "X:\a\b" lives at <root>/X/a/b under a
// temporary folder that the fake creates and removes with everything in it. Drive C exists from
// the start. Paths are compared exactly as given after mapping (case-sensitive, unlike Windows);
// "\" and "/" both separate. A path that is not "X:" or "X:\..." fails like a missing file.
// Two names for one item are modelled with the host's symbolic links: a drive letter mapped onto
// a folder (as Wine's Z: reaches C:'s files, or a subst drive), and a link (junction or symbolic
// link) anywhere. An item's identity is the host's (device, inode); its final path maps back from
// the host's resolved path into the drive that holds it.
//
// A test sets faults by Windows path (exact, after the same mapping) and reads back what the code
// asked: opens, creations, every read with the size asked and delivered, the files still open.
// Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake_services.h"
#include "platform/platform.h"

namespace fake {

class FakeFileSystem : public platform::FileSystem {
 public:
  struct ReadCall {
    std::string path;       // as given to OpenRead
    size_t asked = 0;       // bytes
    size_t delivered = 0;   // bytes (0 also when the read threw)
  };

  // Makes the temporary root (under $TMPDIR or /tmp) with drive C. Throws cw::IoError on failure.
  FakeFileSystem();
  // Removes the root and everything under it.
  ~FakeFileSystem() override;
  FakeFileSystem(const FakeFileSystem&) = delete;
  FakeFileSystem& operator=(const FakeFileSystem&) = delete;

  // --- Faults (by Windows path) ---
  std::set<std::string> uncreatable;        // Create throws "Access is denied."; nothing made
  std::set<std::string> read_only;          // Create throws "Access is denied."; reads work
  std::set<std::string> locked;             // held open by another program without sharing:
                                            // Create and OpenRead throw; the file is untouched
  std::set<std::string> unopenable;         // OpenRead throws
  std::map<std::string, uint64_t> read_fails_at;   // a Read that would deliver the byte at this
                                                   // offset or any later one throws
  std::map<std::string, uint64_t> write_fails_at;  // a Write reaching this offset writes up to it,
                                                   // then throws (a full disk)
  std::set<std::string> uncreatable_folders;       // CreateFolder returns false, makes nothing
  std::set<std::string> running;           // a running program's file: RemoveFile fails, Rename
                                            // works (a `locked` file renames not)
  std::set<std::string> undeletable;        // RemoveFile and RemoveFolder fail (as do `locked`
                                            // files): in use or refused
  bool refuse_at_restart = false;           // RemoveAtRestart fails (no administrator rights)
  bool no_sparse_files = false;             // the volume has no sparse files (FAT, exFAT):
                                            // SetSparse(true) fails
  std::set<std::string> sparse_refused;     // SetSparse fails for these files
  // What GetDiskSpace answers for any path of an existing drive; nullopt: the system cannot tell.
  std::optional<platform::DiskSpace> disk_space =
      platform::DiskSpace{uint64_t{20} << 30, uint64_t{100} << 30, uint64_t{20} << 30};
  // Short aliases LongPathName resolves: a path given whole or at its start (by whole names)
  // as an alias here stands for the long path beside it; exact, letter case included.
  std::map<std::string, std::string> long_names;

  // --- Record ---
  int open_reads = 0;               // OpenRead calls that succeeded
  int creates = 0;                  // Create calls that succeeded
  int open_files = 0;               // file objects not yet destroyed (closed)
  int flushes = 0;                  // File::Flush calls
  std::vector<std::string> opened;  // paths of successful OpenRead calls, in order
  std::vector<std::string> created; // paths of successful Create calls, in order
  std::vector<std::string> folders_created;  // successful CreateFolder calls, in order
  std::vector<std::string> removed;          // successful RemoveFile and RemoveFolder calls
  std::vector<std::string> at_restart;       // successful RemoveAtRestart calls, in order
  // What the system is due to remove at the next start: RemoveAtRestart adds,
  // CancelRemovalAtRestart takes off, Restart carries out; a test may set it.
  std::vector<std::string> due_at_restart;
  // Renames due at the next start, as (from, to): Restart carries them out, replacing what is
  // at `to`; CancelRemovalAtRestart takes off those onto its path. A test sets them.
  std::vector<std::pair<std::string, std::string>> renames_at_restart;
  std::vector<std::string> cancelled;        // successful CancelRemovalAtRestart calls, in order
  std::vector<std::string> renamed;          // "from -> to" of successful Rename calls
  bool refuse_cancel = false;                // CancelRemovalAtRestart fails
  std::vector<std::string> disk_space_queries;
  std::vector<std::string> sparse_calls;  // "sparse <path>", "whole <path>": successful SetSparse
  // Bytes that writes past the end of a file that is not sparse had the system write as zeros
  // first, as NTFS does up to where such a write begins.
  uint64_t zero_filled = 0;
  bool record_reads = true;         // keep every read in `reads` (switch off for huge files)
  std::vector<ReadCall> reads;
  Journal* journal = nullptr;       // "Create <path>", "OpenToAppend <path>", "CreateFolder <path>", "RemoveFile <path>",
                                    // "RemoveFolder <path>", "RemoveAtRestart <path>" lines
                                    // (removals only when they succeed)
  // Runs after every read and write with the Windows path and the bytes moved: a test may move
  // a fake clock with the work done.
  std::function<void(const std::string& path, size_t bytes)> on_transfer;

  // --- Helpers for tests (they bypass faults and the record) ---
  const std::string& root() const { return root_; }
  // The host path of a Windows path; throws cw::IoError when it is not "X:" or "X:\...".
  std::string UnixPath(const std::string& windows_path) const;
  // Writes a whole file, creating its folders (and drive). Throws cw::IoError.
  void WriteFile(const std::string& path, const std::string& content);
  void WriteFile(const std::string& path, const std::vector<uint8_t>& content);
  // A whole file's bytes; nullopt when there is no such file.
  std::optional<std::string> ReadFile(const std::string& path) const;
  bool FileExists(const std::string& path) const;
  // Creates a folder and its parents (a drive is a folder "X:\").
  void MakeFolders(const std::string& path);
  // Makes `letter` ("Z") a second name for `folder`: "Z:\\x" then names the file `folder`\\x.
  void MapDrive(char letter, const std::string& folder);
  // Makes `link` a link onto `target` (need not exist), as a junction or symbolic link is.
  void MakeLink(const std::string& link, const std::string& target);
  // What Windows does when it starts again: removes each file or empty folder due, in order
  // (a folder that is not empty stays), and empties the list.
  void Restart();
  // The reads of `path` in order, as (asked, delivered) sizes in bytes.
  std::vector<std::pair<size_t, size_t>> ReadsOf(const std::string& path) const;

  // --- platform::FileSystem ---
  std::unique_ptr<platform::File> OpenRead(const std::string& path) override;
  std::unique_ptr<platform::File> Create(const std::string& path) override;
  std::unique_ptr<platform::File> OpenToAppend(const std::string& path, uint64_t size) override;
  bool CreateFolder(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  platform::PathKind KindOf(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  bool RemoveAtRestart(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  std::vector<std::string> RemovalsAtRestart() override;
  std::vector<std::string> RenamesOntoAtRestart() override;
  bool CancelRemovalAtRestart(const std::string& path) override;
  std::optional<platform::DiskSpace> GetDiskSpace(const std::string& path) override;
  // `locked`, `running` and `undeletable` items open for looking only: their Remove fails.
  // Removals are recorded in `removed` and the journal as RemoveFile and RemoveFolder are.
  std::unique_ptr<platform::Item> OpenItem(const std::string& path) override;
  std::optional<platform::ItemIdentity> IdentityOf(const std::string& path) override;
  // `path` with its longest alias of `long_names` replaced; nullopt unless the result exists.
  std::optional<std::string> LongPathName(const std::string& path) override;

 private:
  class FakeFile;
  class FakeItem;
  // The Windows path of a resolved host path under the root ("" outside it).
  std::string WindowsPath(const std::string& host_path) const;
  // Whether `set` holds a path that maps where `path` does.
  bool Holds(const std::set<std::string>& set, const std::string& path) const;
  const uint64_t* Find(const std::map<std::string, uint64_t>& map, const std::string& path) const;
  std::optional<std::string> TryUnixPath(const std::string& windows_path) const;

  std::string root_;
  std::string real_root_;  // root_ with the host's links resolved
};

}  // namespace fake

namespace platform {
using FakeFileSystem = fake::FakeFileSystem;
}  // namespace platform

/*
 * Gives code that expects Windows files a working file system on a POSIX host. Each Windows path
 * is mapped into a private temporary folder, where a drive is a one-letter subfolder, and the work
 * is done there by real system calls. Operations of the platform interface first consult sets and
 * maps of paths that make chosen calls fail, then log what succeeded in lists and, when one is
 * set, a shared journal. Open files and items keep a reference to the file system, so it must
 * outlive them. Removals and renames put off until a restart only wait in lists until Restart()
 * carries them out.
 */
#include "platform/fake/fake_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fake {
namespace {

namespace fs = std::filesystem;

// Failures the fake decides on itself use these fixed texts; most failures reported by the host
// carry its strerror text instead.
constexpr const char kNotFound[] = "The system cannot find the file specified.";
constexpr const char kPathNotFound[] = "The system cannot find the path specified.";
constexpr const char kDenied[] = "Access is denied.";
constexpr const char kInUse[] =
    "The process cannot access the file because it is being used by another process.";
constexpr const char kDiskFull[] = "There is not enough space on the disk.";

// Builds messages such as: Cannot open file "C:\a.txt". Access is denied. It never returns, so
// callers go on after it without an else branch.
[[noreturn]] void Fail(const std::string& what, const std::string& path, const char* reason) {
  throw cw::IoError(what + " \"" + path + "\". " + reason);
}

}  // namespace

// Owns a POSIX descriptor, which also holds the file position. The path stays as the caller
// spelled it, for messages, logs and the lookup of failure limits.
class FakeFileSystem::FakeFile : public platform::File {
 public:
  FakeFile(FakeFileSystem& owner, std::string path, int fd)
      : owner_(owner), path_(std::move(path)), fd_(fd) {
    ++owner_.open_files;
  }
  ~FakeFile() override {
    ::close(fd_);
    --owner_.open_files;
  }

  uint64_t Size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail("Cannot get the size of file", path_, std::strerror(errno));
    return static_cast<uint64_t>(st.st_size);
  }

  // Offsets from 2 GiB up are refused: 2147483647 passes, 2147483648 throws. Moving past the end
  // is allowed and leaves the size alone until something is written there.
  void Seek(uint64_t offset) override {
    if (offset >= (uint64_t{1} << 31))
      throw cw::IoError("Cannot move to offset " + std::to_string(offset) + " in file \"" +
                        path_ + "\".");
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
      Fail("Cannot move in file", path_, std::strerror(errno));
  }

  // Loops until `count` bytes have arrived or the file ends, so a short result means the end of
  // the file.
  size_t Read(void* buffer, size_t count) override {
    uint64_t pos = Position();
    uint64_t size = Size();
    // What the file can still give: with size 100 and position 90, a request for 20 yields 10. The
    // comparison keeps `size - pos` from wrapping when the position lies past the end.
    uint64_t deliverable = pos < size ? std::min<uint64_t>(count, size - pos) : 0;
    if (const uint64_t* limit = owner_.Find(owner_.read_fails_at, path_)) {
      // The limit is the first offset that cannot be read. With limit 95 and position 90, a read
      // of 5 passes and a read of 6 fails whole, leaving the position unmoved. A read at the end
      // of the file delivers nothing and so passes whatever the limit.
      if (deliverable > 0 && pos + deliverable > *limit) {
        // Logged before Fail throws, so the refused read still appears, with 0 bytes delivered.
        Record(count, 0);
        Fail("Cannot read file", path_, "The device is not ready.");
      }
    }
    size_t done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < count) {
      ssize_t n = ::read(fd_, p + done, count - done);
      // A signal interrupted the call before it moved any bytes, so the same request is repeated.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("Cannot read file", path_, std::strerror(errno));
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    Record(count, done);
    // Called once the bytes are in the buffer, and also with 0 at the end of the file.
    if (owner_.on_transfer) owner_.on_transfer(path_, done);
    return done;
  }

  // Unlike Read, a write that crosses its limit stores the part that fits and then throws, as a
  // disk filling up would. The transfer callback is not called in that case.
  void Write(const void* buffer, size_t count) override {
    // Adds up the gap that a write past the end leaves to be filled with zeros: size 100 and
    // position 150 add 50. It must be measured before the write changes the size. Empty writes
    // extend nothing, and sparse files are left out.
    if (!sparse_ && count > 0) {
      const uint64_t at = Position(), size = Size();
      if (at > size) owner_.zero_filled += at - size;
    }
    size_t allowed = count;
    bool full = false;
    if (const uint64_t* limit = owner_.Find(owner_.write_fails_at, path_)) {
      uint64_t pos = Position();
      if (pos + count > *limit) {
        // With limit 100, position 90 and count 20, 10 bytes are allowed; from the limit onwards,
        // none.
        allowed = pos < *limit ? static_cast<size_t>(*limit - pos) : 0;
        full = true;
      }
    }
    const auto* p = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < allowed) {
      ssize_t n = ::write(fd_, p + done, allowed - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail("Cannot write file", path_, std::strerror(errno));
      done += static_cast<size_t>(n);
    }
    if (full) Fail("Cannot write file", path_, kDiskFull);
    if (owner_.on_transfer) owner_.on_transfer(path_, done);
  }

  // Changes only the flag that Write consults and the log; the host file is not touched.
  // `no_sparse_files` refuses turning sparseness on, while a path in `sparse_refused` is refused
  // both ways.
  bool SetSparse(bool sparse) override {
    if ((sparse && owner_.no_sparse_files) || owner_.Holds(owner_.sparse_refused, path_))
      return false;
    sparse_ = sparse;
    owner_.sparse_calls.push_back((sparse ? "sparse " : "whole ") + path_);
    return true;
  }

  // Only counts the call. Write passes its bytes straight to the host, so this object buffers
  // nothing.
  bool Flush() override {
    ++owner_.flushes;
    return true;
  }

 private:
  uint64_t Position() {
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) Fail("Cannot move in file", path_, std::strerror(errno));
    return static_cast<uint64_t>(at);
  }
  void Record(size_t asked, size_t delivered) {
    if (owner_.record_reads) owner_.reads.push_back({path_, asked, delivered});
  }

  FakeFileSystem& owner_;
  std::string path_;
  int fd_;
  // Belongs to this open file, not to the path: a file opened again counts as whole until
  // SetSparse is called on it.
  bool sparse_ = false;
};

// Creates the private root under TMPDIR, or under /tmp when that is unset or empty, and gives it a
// drive C.
FakeFileSystem::FakeFileSystem() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cw-fakefs-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp replaces the X's in place, so it needs a writable buffer with a terminating zero.
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data()))
    throw cw::IoError("Cannot create the fake file system's folder: " +
                      std::string(std::strerror(errno)));
  root_ = buffer.data();
  // WindowsPath compares against canonical host paths. If the temporary folder is itself reached
  // through a link, `root_` would not be a prefix of them.
  real_root_ = fs::canonical(root_).string();
  MakeFolders("C:\\");
}

FakeFileSystem::~FakeFileSystem() {
  // Takes the error code so that a failed clean-up does not throw out of the destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// Maps "c:\a\.\b" to root/C/a/b. Only the drive letter changes case; the other names keep theirs.
// Both "C:" and "C:\" give root/C, with no slash at the end, which OpenItem relies on to recognise
// a drive.
std::optional<std::string> FakeFileSystem::TryUnixPath(const std::string& path) const {
  if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])))
    return std::nullopt;
  // Refuses drive-relative paths such as "C:name".
  if (path.size() > 2 && path[2] != '\\' && path[2] != '/') return std::nullopt;
  std::string out = root_ + "/" + static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  std::string part;
  // Closes the name collected so far. Empty names and "." vanish, so doubled or trailing
  // separators make no difference; ".." refuses the whole path, even where it would stay inside
  // the drive.
  auto flush = [&]() -> bool {
    if (part == "..") return false;  // never leave the root
    if (!part.empty() && part != ".") out += "/" + part;
    part.clear();
    return true;
  };
  for (size_t i = 2; i < path.size(); ++i) {
    char c = path[i];
    if (c == '\\' || c == '/') {
      if (!flush()) return std::nullopt;
    } else {
      part += c;
    }
  }
  // The last name has no separator after it to close it.
  if (!flush()) return std::nullopt;
  return out;
}

std::string FakeFileSystem::UnixPath(const std::string& windows_path) const {
  auto p = TryUnixPath(windows_path);
  if (!p) Fail("Cannot map path", windows_path, kPathNotFound);
  return *p;
}

// Paths match when spelled alike or when they map to the same host path, so "c:/a" finds "C:\a".
// The plain comparison also matches entries that cannot be mapped.
bool FakeFileSystem::Holds(const std::set<std::string>& set, const std::string& path) const {
  auto target = TryUnixPath(path);
  for (const std::string& s : set) {
    if (s == path) return true;
    if (target && TryUnixPath(s) == target) return true;
  }
  return false;
}

// Matches paths as Holds does. Null means no limit, which differs from a limit of 0. The pointer
// leads into the map itself, so it lasts only as long as that entry.
const uint64_t* FakeFileSystem::Find(const std::map<std::string, uint64_t>& map,
                                     const std::string& path) const {
  auto target = TryUnixPath(path);
  for (const auto& [key, value] : map) {
    if (key == path || (target && TryUnixPath(key) == target)) return &value;
  }
  return nullptr;
}

// Prepares a file directly, past the failure sets, the logs and the journal, and creates missing
// parent folders. An error in creating those is not checked here, since opening the file then
// fails.
void FakeFileSystem::WriteFile(const std::string& path, const std::string& content) {
  std::string unix_path = UnixPath(path);
  std::error_code ec;
  fs::create_directories(fs::path(unix_path).parent_path(), ec);
  std::ofstream out(unix_path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes the stream, so the check must follow it to notice a late write error.
  out.close();
  if (!out) Fail("Cannot write file", path, std::strerror(errno));
}

void FakeFileSystem::WriteFile(const std::string& path, const std::vector<uint8_t>& content) {
  WriteFile(path, std::string(content.begin(), content.end()));
}

std::optional<std::string> FakeFileSystem::ReadFile(const std::string& path) const {
  auto unix_path = TryUnixPath(path);
  if (!unix_path || !fs::is_regular_file(*unix_path)) return std::nullopt;
  std::ifstream in(*unix_path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FakeFileSystem::FileExists(const std::string& path) const {
  auto unix_path = TryUnixPath(path);
  return unix_path && fs::is_regular_file(*unix_path);
}

// Creates every missing level and accepts folders that exist already. Unlike CreateFolder, it logs
// nothing.
void FakeFileSystem::MakeFolders(const std::string& path) {
  std::error_code ec;
  fs::create_directories(UnixPath(path), ec);
  if (ec) Fail("Cannot create folder", path, ec.message().c_str());
}

// Turns the drive into a link: mapping D onto "C:\disk" makes root/D point to root/C/disk. An
// earlier mapping or an empty drive folder is replaced; a drive folder with contents cannot be
// removed, so making the link fails and this throws.
void FakeFileSystem::MapDrive(char letter, const std::string& folder) {
  MakeFolders(folder);
  const std::string drive = UnixPath(std::string(1, letter) + ":");
  std::error_code ec;
  fs::remove(drive, ec);
  fs::create_directory_symlink(UnixPath(folder), drive, ec);
  if (ec) Fail("Cannot map drive", std::string(1, letter) + ":", ec.message().c_str());
}

// The target must be a mappable path but need not exist, so a dangling link can be made.
void FakeFileSystem::MakeLink(const std::string& link, const std::string& target) {
  const std::string unix_link = UnixPath(link);
  std::error_code ec;
  fs::create_directories(fs::path(unix_link).parent_path(), ec);
  fs::create_symlink(UnixPath(target), unix_link, ec);
  if (ec) Fail("Cannot make link", link, ec.message().c_str());
}

// The reverse of TryUnixPath, for canonical host paths: root/C/a/b becomes "C:\a\b" and root/C
// becomes "C:\". The result is empty for a path outside the root or one whose first folder is not
// a single character.
std::string FakeFileSystem::WindowsPath(const std::string& host_path) const {
  if (host_path.compare(0, real_root_.size() + 1, real_root_ + "/") != 0) return "";
  std::string out = host_path.substr(real_root_.size() + 1);  // "C/a/b"
  if (out.empty() || (out.size() > 1 && out[1] != '/')) return "";
  out.insert(1, ":");
  if (out.size() == 2) out += '/';
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// OpenItem fills in the inherited fields. The failure sets are consulted when Remove is called, so
// a path locked after opening is still refused.
class FakeFileSystem::FakeItem : public platform::Item {
 public:
  FakeItem(FakeFileSystem& owner, std::string path, std::string unix_path)
      : owner_(owner), path_(std::move(path)), unix_path_(std::move(unix_path)) {}

  bool Remove() override {
    if (owner_.Holds(owner_.locked, path_) || owner_.Holds(owner_.running, path_) ||
        owner_.Holds(owner_.undeletable, path_)) {
      return false;
    }
    // A link to a folder has kind kFolder but must be unlinked, because rmdir refuses links. The
    // journal line goes by the kind alone and reads "RemoveFolder" for it.
    const bool folder = kind == platform::PathKind::kFolder && !link;
    if ((folder ? ::rmdir(unix_path_.c_str()) : ::unlink(unix_path_.c_str())) != 0) return false;
    owner_.removed.push_back(path_);
    if (owner_.journal) {
      owner_.journal->push_back((kind == platform::PathKind::kFolder ? "RemoveFolder " : "RemoveFile ") +
                                path_);
    }
    return true;
  }

 private:
  FakeFileSystem& owner_;
  std::string path_, unix_path_;
};

std::unique_ptr<platform::Item> FakeFileSystem::OpenItem(const std::string& path) {
  auto unix_path = TryUnixPath(path);
  struct stat st {};
  // A drive is no link, whatever folder it is mapped onto.
  const bool drive = unix_path && unix_path->size() == root_.size() + 2;
  // A mapped path two characters longer than the root is "/" and a drive letter. stat follows a
  // drive's mapping, while lstat describes other links themselves, so a dangling link still opens.
  if (!unix_path || (drive ? ::stat : ::lstat)(unix_path->c_str(), &st) != 0) return nullptr;
  auto item = std::make_unique<FakeItem>(*this, path, *unix_path);
  item->link = S_ISLNK(st.st_mode);
  // This check follows links, so a link to a folder is a folder with `link` set, and a dangling
  // link is a file.
  item->kind = fs::is_directory(*unix_path) ? platform::PathKind::kFolder : platform::PathKind::kFile;
  if (item->kind == platform::PathKind::kFolder) {
    item->identity = {static_cast<uint32_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  }
  const fs::path host(*unix_path);
  std::error_code ec;
  const fs::path parent = fs::canonical(host.parent_path(), ec);
  // The drive's own folder is its root: "C:\\".
  if (!ec) {
    // Only the parent is resolved, so a link keeps its own name. With D mapped onto "C:\disk",
    // "D:\a" gives "C:\disk\a". A drive has the root as its parent and is resolved whole, giving
    // "C:\disk" for "D:\".
    item->final_path = host.filename().empty() || parent.string() == real_root_
                           ? WindowsPath(fs::canonical(host, ec).string())
                           : WindowsPath((parent / host.filename()).string());
  }
  return item;
}

// Follows links, so two paths that reach the same folder give equal identities. OpenItem instead
// gives a link's own identity.
std::optional<platform::ItemIdentity> FakeFileSystem::IdentityOf(const std::string& path) {
  auto unix_path = TryUnixPath(path);
  struct stat st {};
  if (!unix_path || ::stat(unix_path->c_str(), &st) != 0) return std::nullopt;
  return platform::ItemIdentity{static_cast<uint32_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Matches the exact spelling used at opening, unlike Holds, and finds only reads made while
// `record_reads` was on.
std::vector<std::pair<size_t, size_t>> FakeFileSystem::ReadsOf(const std::string& path) const {
  std::vector<std::pair<size_t, size_t>> out;
  for (const ReadCall& r : reads)
    if (r.path == path) out.emplace_back(r.asked, r.delivered);
  return out;
}

std::unique_ptr<platform::File> FakeFileSystem::OpenRead(const std::string& path) {
  auto unix_path = TryUnixPath(path);
  if (!unix_path) Fail("Cannot open file", path, kPathNotFound);
  if (Holds(locked, path)) Fail("Cannot open file", path, kInUse);
  if (Holds(unopenable, path)) Fail("Cannot open file", path, kDenied);
  // POSIX lets a folder be opened for reading, so it has to be refused here.
  if (fs::is_directory(*unix_path)) Fail("Cannot open file", path, kDenied);
  int fd = ::open(unix_path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("Cannot open file", path, errno == ENOENT ? kNotFound : std::strerror(errno));
  auto file = std::make_unique<FakeFile>(*this, path, fd);
  ++open_reads;
  opened.push_back(path);
  return file;
}

// Empties a file that exists already, but does not create missing parent folders. The counter and
// logs change only after the open succeeds.
std::unique_ptr<platform::File> FakeFileSystem::Create(const std::string& path) {
  auto unix_path = TryUnixPath(path);
  if (!unix_path) Fail("Cannot create file", path, kPathNotFound);
  if (Holds(locked, path)) Fail("Cannot create file", path, kInUse);
  if (Holds(uncreatable, path) || Holds(read_only, path)) Fail("Cannot create file", path, kDenied);
  if (!fs::is_directory(fs::path(*unix_path).parent_path()))
    Fail("Cannot create file", path, kPathNotFound);
  if (fs::is_directory(*unix_path)) Fail("Cannot create file", path, kDenied);
  int fd = ::open(unix_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("Cannot create file", path, std::strerror(errno));
  auto file = std::make_unique<FakeFile>(*this, path, fd);
  ++creates;
  created.push_back(path);
  if (journal) journal->push_back("Create " + path);
  return file;
}

// Opens an existing file, makes it exactly `size` bytes long and moves to its end, ready for the
// next write. A larger `size` lengthens the file with zeros, which `zero_filled` does not count.
std::unique_ptr<platform::File> FakeFileSystem::OpenToAppend(const std::string& path,
                                                             uint64_t size) {
  auto unix_path = TryUnixPath(path);
  if (!unix_path) Fail("Cannot open file", path, kPathNotFound);
  if (Holds(locked, path)) Fail("Cannot open file", path, kInUse);
  if (Holds(uncreatable, path) || Holds(read_only, path)) Fail("Cannot open file", path, kDenied);
  if (!fs::is_regular_file(*unix_path)) Fail("Cannot open file", path, kNotFound);
  int fd = ::open(unix_path->c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) Fail("Cannot open file", path, std::strerror(errno));
  // The object takes over the descriptor before the file is cut, so it is closed if the next steps
  // throw.
  auto file = std::make_unique<FakeFile>(*this, path, fd);
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) Fail("Cannot cut file", path, std::strerror(errno));
  file->Seek(size);
  if (journal) journal->push_back("OpenToAppend " + path);
  return file;
}

// Makes one level only: a missing parent or an existing folder gives false.
bool FakeFileSystem::CreateFolder(const std::string& path) {
  auto unix_path = TryUnixPath(path);
  if (!unix_path || Holds(uncreatable_folders, path)) return false;
  if (::mkdir(unix_path->c_str(), 0755) != 0) return false;
  folders_created.push_back(path);
  if (journal) journal->push_back("CreateFolder " + path);
  return true;
}

bool FakeFileSystem::FolderExists(const std::string& path) {
  auto unix_path = TryUnixPath(path);
  return unix_path && fs::is_directory(*unix_path);
}

// Follows links, so a dangling link is kNone here although OpenItem opens it.
platform::PathKind FakeFileSystem::KindOf(const std::string& path) {
  auto unix_path = TryUnixPath(path);
  if (!unix_path) return platform::PathKind::kNone;
  if (fs::is_directory(*unix_path)) return platform::PathKind::kFolder;
  if (fs::exists(*unix_path)) return platform::PathKind::kFile;
  return platform::PathKind::kNone;
}

bool FakeFileSystem::RemoveFile(const std::string& path) {
  auto unix_path = TryUnixPath(path);
  if (!unix_path || Holds(locked, path) || Holds(running, path) || Holds(undeletable, path)) {
    return false;
  }
  // The check follows links but unlink does not: for a link to a file, the link goes and its
  // target stays.
  if (!fs::is_regular_file(*unix_path) || ::unlink(unix_path->c_str()) != 0) return false;
  removed.push_back(path);
  if (journal) journal->push_back("RemoveFile " + path);
  return true;
}

// Only empty folders go, since rmdir refuses others. Of the failure sets, only `undeletable`
// applies.
bool FakeFileSystem::RemoveFolder(const std::string& path) {
  auto unix_path = TryUnixPath(path);
  if (!unix_path || Holds(undeletable, path)) return false;
  if (!fs::is_directory(*unix_path) || ::rmdir(unix_path->c_str()) != 0) return false;
  removed.push_back(path);
  if (journal) journal->push_back("RemoveFolder " + path);
  return true;
}

bool FakeFileSystem::RemoveAtRestart(const std::string& path) {
  auto unix_path = TryUnixPath(path);
  if (!unix_path || refuse_at_restart || !fs::exists(*unix_path)) return false;
  // `at_restart` keeps every accepted request, while `due_at_restart` holds those still pending,
  // which cancelling and Restart() take away.
  at_restart.push_back(path);
  due_at_restart.push_back(path);
  if (journal) journal->push_back("RemoveAtRestart " + path);
  return true;
}

namespace {
// Compares spellings only: "C:\A" equals "c:\a" but not "c:/a".
bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

// The host's rename would replace an existing target, so that is refused beforehand; the call
// comes last in the chain and runs only when every check has passed.
bool FakeFileSystem::Rename(const std::string& from, const std::string& to) {
  auto unix_from = TryUnixPath(from), unix_to = TryUnixPath(to);
  if (!unix_from || !unix_to || Holds(locked, from) || !fs::is_regular_file(*unix_from) ||
      fs::exists(*unix_to) || !fs::is_directory(fs::path(*unix_to).parent_path()) ||
      ::rename(unix_from->c_str(), unix_to->c_str()) != 0) {
    return false;
  }
  // A running program can be renamed and keeps running, so its new name must refuse removal too.
  if (Holds(running, from)) running.insert(to);
  renamed.push_back(from + " -> " + to);
  if (journal) journal->push_back("Rename " + from + " -> " + to);
  return true;
}

std::vector<std::string> FakeFileSystem::RemovalsAtRestart() { return due_at_restart; }

std::vector<std::string> FakeFileSystem::RenamesOntoAtRestart() {
  std::vector<std::string> onto;
  for (const auto& rename : renames_at_restart) onto.push_back(rename.second);
  return onto;
}

// Drops pending removals of `path` and pending renames onto it, but not renames away from it. It
// succeeds and is logged even when nothing was pending.
bool FakeFileSystem::CancelRemovalAtRestart(const std::string& path) {
  if (refuse_cancel) return false;
  due_at_restart.erase(std::remove_if(due_at_restart.begin(), due_at_restart.end(),
                                      [&](const std::string& p) { return SameNoCase(p, path); }),
                       due_at_restart.end());
  renames_at_restart.erase(
      std::remove_if(renames_at_restart.begin(), renames_at_restart.end(),
                     [&](const std::pair<std::string, std::string>& r) {
                       return SameNoCase(r.second, path);
                     }),
      renames_at_restart.end());
  cancelled.push_back(path);
  if (journal) journal->push_back("CancelRemovalAtRestart " + path);
  return true;
}

// Removals run first, in the order requested, so a folder listed after its files is empty by its
// turn. Renames follow, so a file renamed onto a removed path survives. Failed steps are ignored
// and not kept for another restart.
void FakeFileSystem::Restart() {
  for (const std::string& path : due_at_restart) {
    auto unix_path = TryUnixPath(path);
    if (!unix_path) continue;
    std::error_code ec;
    fs::remove(*unix_path, ec);  // a folder only when empty
  }
  due_at_restart.clear();
  for (const auto& rename : renames_at_restart) {
    auto from = TryUnixPath(rename.first), to = TryUnixPath(rename.second);
    std::error_code ec;
    if (from && to) fs::rename(*from, *to, ec);
  }
  renames_at_restart.clear();
}

// Looks only at the drive, so folders further down need not exist. Each existing drive reports the
// same `disk_space`, and the query is logged even when it fails.
std::optional<platform::DiskSpace> FakeFileSystem::GetDiskSpace(const std::string& path) {
  disk_space_queries.push_back(path);
  auto unix_path = TryUnixPath(path.substr(0, 2));
  if (!unix_path || !fs::is_directory(*unix_path)) return std::nullopt;
  return disk_space;
}

std::optional<std::string> FakeFileSystem::LongPathName(const std::string& path) {
  std::string resolved = path;
  size_t replaced = 0;
  for (const auto& [alias, long_name] : long_names) {
    const bool starts = path.compare(0, alias.size(), alias) == 0 &&
                        (path.size() == alias.size() || path[alias.size()] == '\\');
    // The longest matching alias wins, whatever the order of the map. An alias must end where a
    // name ends: "C:\PROGRA~1" matches "C:\PROGRA~1\x" but not "C:\PROGRA~12".
    if (starts && alias.size() > replaced) {
      resolved = long_name + path.substr(alias.size());
      replaced = alias.size();
    }
  }
  // A path without an alias comes back unchanged, but either way the result must exist.
  if (KindOf(resolved) == platform::PathKind::kNone) return std::nullopt;
  return resolved;
}

}  // namespace fake

#include "tools/pack/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "tools/pack/manifest.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace pack {

namespace fs = std::filesystem;

std::string Reason() { return std::strerror(errno); }

#ifdef _WIN32
// The error code is fetched before anything else, since later system calls may replace it.
std::string SystemReason() {
  const DWORD error = GetLastError();
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence the
  // cast of a pointer to a pointer and the LocalFree below.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = n ? std::wstring(text, n) : L"error " + std::to_wstring(error);
  if (text) LocalFree(text);
  // System messages end in a full stop and a line break; "Access is denied.\r\n" becomes "Access
  // is denied", which fits inside a one-line message.
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
                           wide.back() == L'.'))
    wide.pop_back();
  return Utf8Path(fs::path(wide));
}
#else
std::string SystemReason() { return Reason(); }
#endif

#ifdef _WIN32

namespace {

// The first call only measures, the second fills. Empty text returns early because the conversion
// treats a length of 0 as an error.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], n,
                      nullptr, nullptr);
  return utf8;
}

}  // namespace

fs::path HostPath(const std::string& path) { return fs::path(Wide(path)); }
std::string Utf8Path(const fs::path& path) {
  const std::wstring& wide = path.native();
  if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0) return Narrow(L"\\\\" + wide.substr(8));
  if (wide.rfind(L"\\\\?\\", 0) == 0) return Narrow(wide.substr(4));
  return Narrow(wide);
}
fs::path SystemPath(const fs::path& path) {
  const std::wstring& wide = path.native();
  if (wide.size() < kLongPathFrom || wide.rfind(L"\\\\?\\", 0) == 0 ||
      wide.rfind(L"\\\\.\\", 0) == 0)
    return path;
  // GetFullPathNameW takes paths of any length and gives "\" separators; "\\?\" then passes
  // the path to the file system as it is.
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
  if (got == 0 || got >= n) return path;
  full.resize(got);
  if (full.rfind(L"\\\\", 0) == 0) return fs::path(L"\\\\?\\UNC\\" + full.substr(2));
  return fs::path(L"\\\\?\\" + full);
}
bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '/' || path.back() == '\\');
}
FILE* OpenHostFile(const std::string& path, const char* mode) {
  return _wfopen(SystemPath(HostPath(path)).c_str(), Wide(mode).c_str());
}

namespace {

using Stat = struct _stat64;
int StatOf(FILE* f, Stat& st) { return _fstat64(_fileno(f), &st); }
int SeekTo(FILE* f, uint64_t offset) { return _fseeki64(f, static_cast<__int64>(offset), SEEK_SET); }
bool IsRegular(const Stat& st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }

}  // namespace

#else

fs::path HostPath(const std::string& path) { return fs::path(path); }
std::string Utf8Path(const fs::path& path) { return path.string(); }
fs::path SystemPath(const fs::path& path) { return path; }
bool EndsWithSeparator(const std::string& path) { return !path.empty() && path.back() == '/'; }
FILE* OpenHostFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

namespace {

using Stat = struct stat;
int StatOf(FILE* f, Stat& st) { return ::fstat(::fileno(f), &st); }
int SeekTo(FILE* f, uint64_t offset) { return ::fseeko(f, static_cast<off_t>(offset), SEEK_SET); }
bool IsRegular(const Stat& st) { return S_ISREG(st.st_mode); }

}  // namespace

#endif

#ifdef _WIN32

FilePtr OpenRegularFile(const std::string& path, std::string& problem) {
  std::error_code ec;
  if (fs::is_directory(SystemPath(HostPath(path)), ec)) {
    problem = "is a folder";
    return nullptr;
  }
  FilePtr f(OpenHostFile(path, "rb"));
  if (!f) {
    problem = "cannot be read: " + Reason();
    return nullptr;
  }
  // A device name such as CON or a pipe would block the read, or never end.
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f.get())))) != FILE_TYPE_DISK) {
    problem = "is not a regular file";
    return nullptr;
  }
  return f;
}

#else

// The file is opened first and judged by its descriptor, so what was checked is what gets read,
// even if the path changes meanwhile. Until fdopen succeeds nothing owns `fd`, and each early
// return has to close it.
FilePtr OpenRegularFile(const std::string& path, std::string& problem) {
  // Non-blocking, so that opening a FIFO does not wait for a writer; regular files ignore it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = "cannot be read: " + Reason();
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
    ::close(fd);
    return nullptr;
  }
  // Only O_NONBLOCK is cleared; the other status flags stay as they were.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    problem = "cannot be read: " + Reason();
    ::close(fd);
    return nullptr;
  }
  // From here the stream owns `fd` and closes it. If fdopen fails, the reason is taken before
  // close can overwrite errno.
  FilePtr f(::fdopen(fd, "rb"));
  if (!f) {
    problem = "cannot be read: " + Reason();
    ::close(fd);
  }
  return f;
}

#endif

FilePtr OpenForReading(const std::string& path, const std::string& what, const std::string& where) {
  std::string problem;
  FilePtr f = OpenRegularFile(path, problem);
  if (f) return f;
  // Reorders the message when the problem carries a system reason: "cannot be read: Permission
  // denied" for source a.txt becomes "cannot read source a.txt: Permission denied", while "is a
  // folder" becomes "source a.txt is a folder".
  const std::string unreadable = "cannot be read: ";
  if (problem.rfind(unreadable, 0) == 0)
    throw PackError(where + "cannot read " + what + " " + path + ": " + problem.substr(unreadable.size()));
  throw PackError(where + what + " " + path + " " + problem);
}

// `size` is left untouched when the result is false.
bool RegularFileSize(FILE* file, uint64_t& size) {
  Stat st {};
  if (StatOf(file, st) != 0 || !IsRegular(st)) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool SeekFile(FILE* file, uint64_t offset) { return SeekTo(file, offset) == 0; }

void HostFile::Fail(const std::string& reason) const { throw PackError(failure_ + reason); }

uint64_t HostFile::Size() {
  Stat st {};
  if (StatOf(file_.get(), st) != 0) Fail(Reason());
  return static_cast<uint64_t>(st.st_size);
}

void HostFile::Seek(uint64_t offset) {
  if (SeekTo(file_.get(), offset) != 0) Fail(Reason());
}

// A short count without a stream error is the end of the file and is returned as it is, so callers
// must compare the result with `count`.
size_t HostFile::Read(void* buffer, size_t count) {
  size_t n = std::fread(buffer, 1, count, file_.get());
  if (n < count && std::ferror(file_.get())) Fail(Reason());
  return n;
}

void HostFile::Write(const void*, size_t) { Fail("opened for reading"); }

}  // namespace pack

#include "tools/pack/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/pack/manifest.h"

namespace pack {

namespace fs = std::filesystem;

std::string Reason() { return std::strerror(errno); }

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
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    problem = "cannot be read: " + Reason();
    ::close(fd);
    return nullptr;
  }
  FilePtr f(::fdopen(fd, "rb"));
  if (!f) {
    problem = "cannot be read: " + Reason();
    ::close(fd);
  }
  return f;
}

FilePtr OpenForReading(const std::string& path, const std::string& what, const std::string& where) {
  std::string problem;
  FilePtr f = OpenRegularFile(path, problem);
  if (f) return f;
  const std::string unreadable = "cannot be read: ";
  if (problem.rfind(unreadable, 0) == 0)
    throw PackError(where + "cannot read " + what + " " + path + ": " + problem.substr(unreadable.size()));
  throw PackError(where + what + " " + path + " " + problem);
}

bool RegularFileSize(FILE* file, uint64_t& size) {
  struct stat st {};
  if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

void HostFile::Fail(const std::string& reason) const { throw PackError(failure_ + reason); }

uint64_t HostFile::Size() {
  struct stat st {};
  if (::fstat(::fileno(file_.get()), &st) != 0) Fail(Reason());
  return static_cast<uint64_t>(st.st_size);
}

void HostFile::Seek(uint64_t offset) {
  if (::fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) Fail(Reason());
}

size_t HostFile::Read(void* buffer, size_t count) {
  size_t n = std::fread(buffer, 1, count, file_.get());
  if (n < count && std::ferror(file_.get())) Fail(Reason());
  return n;
}

void HostFile::Write(const void*, size_t) { Fail("opened for reading"); }

}  // namespace pack

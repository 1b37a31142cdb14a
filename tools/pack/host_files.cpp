#include "tools/pack/host_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/pack/manifest.h"

namespace pack {

namespace fs = std::filesystem;

std::string Reason() { return std::strerror(errno); }

FilePtr OpenForReading(const std::string& path, const std::string& what, const std::string& where) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw PackError(where + what + " " + path + " is a folder");
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) throw PackError(where + "cannot read " + what + " " + path + ": " + Reason());
  return f;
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

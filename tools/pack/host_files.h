// Files on the machine the packer runs on: stub, manifest, sources and installers. Paths are UTF-8
// text throughout the packer; on Windows they reach the system as UTF-16 (wide APIs), so any file
// name works whatever the ANSI code page. Failures become PackError lines that name the file and
// the system's reason.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace pack {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The system's text for the last failure of the C library (errno).
std::string Reason();

// Opens `path` for reading when it is a regular file, without waiting on anything else (a FIFO
// or a device would block the read, or never end). nullptr when it is not or cannot be opened;
// then `problem` says why: "is a folder", "is not a regular file", "cannot be read: <reason>".
FilePtr OpenRegularFile(const std::string& path, std::string& problem);

// The system's text for the last failure of a system call: GetLastError's on Windows, errno's
// elsewhere.
std::string SystemReason();

// The path that UTF-8 `path` names, and the UTF-8 text of a path (on Windows without the "\\?\"
// that SystemPath may have put in front).
std::filesystem::path HostPath(const std::string& path);
std::string Utf8Path(const std::filesystem::path& path);

// `path` as the system's file functions are to be given it. On Windows a path too long for them
// (kLongPathFrom characters or more) in its "\\?\" form, made absolute with "." and ".." taken
// out, so that a file deep in a folder tree reads as any other (a folder source is still walked
// by the C library, whose walk stops at MAX_PATH); every other path as it is.
// Never fails (a path the system cannot make absolute stays as it is).
std::filesystem::path SystemPath(const std::filesystem::path& path);
// From this many characters on Windows' plain path functions may refuse a path (MAX_PATH is 260
// with the terminating zero, a folder 248).
constexpr size_t kLongPathFrom = 248;

// Whether a source written with a trailing separator names a folder ("/"; on Windows "\" too).
bool EndsWithSeparator(const std::string& path);

// std::fopen for a UTF-8 path (long ones through SystemPath); nullptr (errno set) on failure.
FILE* OpenHostFile(const std::string& path, const char* mode);

// Opens `path` for reading. `what` names the file's role ("source"), `where` opens the message
// ("m.txt:3: "). Throws PackError when `path` is a folder, not a regular file, or cannot be opened.
FilePtr OpenForReading(const std::string& path, const std::string& what,
                       const std::string& where = "");

// Size of an open file in bytes; false when the system cannot tell or it is not a regular file.
bool RegularFileSize(FILE* file, uint64_t& size);

// Moves `file` to `offset` bytes from its start (beyond 2 GiB too); false (errno set) on failure.
bool SeekFile(FILE* file, uint64_t offset);

// An open file read through the payload reader. Every failure of the system throws
// PackError(<failure> + the system's reason); Write is refused the same way.
class HostFile : public platform::File {
 public:
  // `failure` opens every failure's message, e.g. "cannot read stub s.exe: ".
  HostFile(FilePtr file, std::string failure) : file_(std::move(file)), failure_(std::move(failure)) {}

  uint64_t Size() override;
  void Seek(uint64_t offset) override;
  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;

  // Runs `read` (payload reader calls on this file) and turns the reader's cw::IoError (a file that
  // ends early) into PackError(<failure> + its text).
  template <typename Read>
  auto Reading(Read read) -> decltype(read()) {
    try {
      return read();
    } catch (const cw::IoError& e) {
      Fail(e.what());
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& reason) const;

  FilePtr file_;
  std::string failure_;
};

}  // namespace pack

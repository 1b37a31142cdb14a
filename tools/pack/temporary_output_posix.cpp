/*
 * Writes an output file on POSIX through a hidden temporary in the target's folder that takes the
 * final name in one rename. The constructor installs the signal handlers and creates the file,
 * Write and WriteAt fill it through a buffered stream, and Commit must come last. The path is kept
 * in path_ for normal cleanup and in a static buffer for the signal handler.
 */
#include "tools/pack/temporary_output.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tools/pack/manifest.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

char g_temporary[4096];  // the temporary output while it exists, for the signal handler

extern "C" void RemoveTemporaryAndDie(int signal) {
  if (g_temporary[0]) ::unlink(g_temporary);
  // The signal is blocked while its own handler runs, so the raise stays pending and the restored
  // default action ends the process once the handler returns.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Holds SIGINT and SIGTERM back while alive: one that arrives between the file's creation and its
// name reaching the handler would otherwise end the process and leave the file behind. A held
// signal is taken when the previous mask returns, with the handler in place.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~InterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t previous_;
};

void Handle(int signal) {
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryAndDie;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

TemporaryOutput::TemporaryOutput(const std::string& out) : out_(out) {
  fs::path target(out);
  std::error_code ec;
  if (fs::is_directory(target, ec)) throw PackError("output " + out + " is a folder");
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // For "dist/setup" the pattern is "dist/.setup.cwpack-XXXXXX"; mkstemp overwrites the X's in
  // place, hence the writable, terminated copy.
  std::string pattern = (folder / ("." + target.filename().string() + ".cwpack-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd;
  {
    InterruptsHeld held;
    Handle(SIGINT);
    Handle(SIGTERM);
    fd = ::mkstemp(name.data());
    if (fd < 0) throw PackError("cannot create the output in " + folder.string() + ": " + Reason());
    path_ = name.data();
    if (path_.size() < sizeof g_temporary) std::memcpy(g_temporary, path_.c_str(), path_.size() + 1);
  }
  // The mask can only be read by setting it, so it is put straight back. mkstemp creates the file
  // as 0600; with a mask of 022 it becomes 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  file_.reset(::fdopen(fd, "wb"));
  if (!file_) {
    ::close(fd);
    Discard();
    throw PackError("cannot write the output " + path_ + ": " + Reason());
  }
  std::setvbuf(file_.get(), nullptr, _IOFBF, 1 << 20);
}

TemporaryOutput::~TemporaryOutput() {
  file_.reset();
  Discard();
}

void TemporaryOutput::Write(const void* data, size_t size) {
  if (size && std::fwrite(data, 1, size, file_.get()) != size)
    throw PackError("cannot write " + out_ + ": " + Reason());
  written_ += size;
}

void TemporaryOutput::WriteAt(uint64_t offset, const void* data, size_t size) {
  // Seeking back to the end keeps the next Write appending; written_ stays as it is because
  // nothing was added.
  if (::fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0 ||
      (size && std::fwrite(data, 1, size, file_.get()) != size) ||
      ::fseeko(file_.get(), 0, SEEK_END) != 0)
    throw PackError("cannot write " + out_ + ": " + Reason());
}

void TemporaryOutput::Commit() {
  // The stream is released first because fclose ends it even on failure, and file_ must not close
  // it again. A throw below leaves path_ set, so the destructor still unlinks the file.
  FILE* f = file_.release();
  bool ok = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) throw PackError("cannot write " + out_ + ": " + Reason());
  if (std::rename(path_.c_str(), out_.c_str()) != 0)
    throw PackError("cannot rename the output to " + out_ + ": " + Reason());
  path_.clear();
  g_temporary[0] = '\0';
}

void TemporaryOutput::Discard() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
  g_temporary[0] = '\0';
}

}  // namespace pack

/*
 * Does the same job on Windows: the data goes to a new, uniquely named file in the target's
 * folder, which Commit flushes and moves over the output. Console events arrive on another thread,
 * so creation and the handler exclude each other with a lock. Until Commit succeeds, path_ makes
 * the destructor delete the file.
 */
#include "tools/pack/temporary_output.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <filesystem>

#include "tools/pack/manifest.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

// The temporary output while it exists, for the console control handler (another thread).
wchar_t g_temporary[32768];
// Held while the file is created and its name copied, so a Ctrl+C in between waits for the name
// instead of ending the process with the file left behind.
SRWLOCK g_creating = SRWLOCK_INIT;

// Ctrl+C, Ctrl+Break, closing the console: the file is marked for deletion (it was opened to allow
// that) and goes when the process ends, which the next handler (the system's) does.
BOOL WINAPI RemoveTemporaryAndDie(DWORD) {
  AcquireSRWLockExclusive(&g_creating);
  if (g_temporary[0]) DeleteFileW(g_temporary);
  ReleaseSRWLockExclusive(&g_creating);
  return FALSE;
}

class Creating {
 public:
  Creating() {
    // The static initializer registers the handler once per process, however many outputs are
    // created, and before the lock is taken.
    static bool handler = SetConsoleCtrlHandler(RemoveTemporaryAndDie, TRUE);
    (void)handler;
    AcquireSRWLockExclusive(&g_creating);
  }
  ~Creating() { ReleaseSRWLockExclusive(&g_creating); }
  Creating(const Creating&) = delete;
  Creating& operator=(const Creating&) = delete;
};

void Remember(const fs::path& path) {
  const std::wstring& w = path.native();
  // The strict comparison leaves room for the terminator: 32767 characters fit, and a longer path
  // is not copied.
  if (w.size() < sizeof g_temporary / sizeof g_temporary[0]) {
    w.copy(g_temporary, w.size());
    g_temporary[w.size()] = L'\0';
  }
}

}  // namespace

TemporaryOutput::TemporaryOutput(const std::string& out) : out_(out) {
  fs::path target = HostPath(out);
  std::error_code ec;
  if (fs::is_directory(target, ec)) throw PackError("output " + out + " is a folder");
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  HANDLE handle = INVALID_HANDLE_VALUE;
  fs::path name;
  {
    Creating creating;
    // Each collision moves on to the next suffix. With process id 100, tick count 5000 and attempt
    // 0 the sum is 796900, giving ".cwpack-0C28E4".
    for (unsigned attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
      wchar_t suffix[32];
      swprintf(suffix, 32, L".cwpack-%06lX",
               static_cast<unsigned long>((GetCurrentProcessId() * 7919u + GetTickCount() + attempt) &
                                          0xFFFFFF));
      name = folder / (L"." + target.filename().native() + suffix);
      // CREATE_NEW refuses an existing name, so another file is never overwritten. Sharing
      // deletion lets DeleteFileW succeed while this handle is still open.
      handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      // Only a name already taken is retried, up to attempt 1000; another error, such as a missing
      // folder, throws at once.
      if (handle == INVALID_HANDLE_VALUE &&
          (GetLastError() != ERROR_FILE_EXISTS || attempt >= 1000))
        throw PackError("cannot create the output in " + Utf8Path(folder) + ": " + SystemReason());
    }
    path_ = Utf8Path(name);
    Remember(name);
  }
  // Ownership passes from the handle to the descriptor and then to the stream, so a failure closes
  // just the outermost owner reached so far.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  file_.reset(fd < 0 ? nullptr : _fdopen(fd, "wb"));
  if (!file_) {
    if (fd >= 0) _close(fd);
    Discard();
    throw PackError("cannot write the output " + path_ + ": " + Reason());
  }
  std::setvbuf(file_.get(), nullptr, _IOFBF, 1 << 20);
}

TemporaryOutput::~TemporaryOutput() {
  // Closing comes before deleting, as a deleted file's name can linger while a handle is open.
  // After a successful Commit path_ is empty and nothing is deleted.
  file_.reset();
  Discard();
}

void TemporaryOutput::Write(const void* data, size_t size) {
  if (size && std::fwrite(data, 1, size, file_.get()) != size)
    throw PackError("cannot write " + out_ + ": " + Reason());
  written_ += size;
}

void TemporaryOutput::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (_fseeki64(file_.get(), static_cast<__int64>(offset), SEEK_SET) != 0 ||
      (size && std::fwrite(data, 1, size, file_.get()) != size) ||
      _fseeki64(file_.get(), 0, SEEK_END) != 0)
    throw PackError("cannot write " + out_ + ": " + Reason());
}

void TemporaryOutput::Commit() {
  FILE* f = file_.release();
  // fflush hands the stream's buffer to the system, and only then can FlushFileBuffers push all of
  // it to disk.
  bool ok = std::fflush(f) == 0 &&
            FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))));
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) throw PackError("cannot write " + out_ + ": " + Reason());
  // An existing output is replaced, and write-through holds the call back until the move has
  // reached the disk.
  if (!MoveFileExW(HostPath(path_).c_str(), HostPath(out_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw PackError("cannot rename the output to " + out_ + ": " + SystemReason());
  path_.clear();
  g_temporary[0] = L'\0';
}

void TemporaryOutput::Discard() {
  if (!path_.empty()) DeleteFileW(HostPath(path_).c_str());
  path_.clear();
  g_temporary[0] = L'\0';
}

}  // namespace pack

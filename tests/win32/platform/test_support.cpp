/*
 * Backs the platform tests with plain ANSI Win32 calls, so that results can be checked without the
 * code under test. Failed set-up and file steps end the whole program through Abort, while
 * starting and looking up processes report failure in their results, which the test must check.
 * Waiting for a process name polls fresh snapshots, each entry being cut to its file name and
 * compared without letter case. ScratchFolder and Child own what they make and release it in their
 * destructors.
 */
#include "tests/win32/platform/test_support.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>

namespace cwtest {
namespace {

// std::exit does not unwind the stack, so a ScratchFolder or Child still alive in the calling test
// is not cleaned up.
[[noreturn]] void Abort(const std::string& what) {
  std::fprintf(stderr, "test set-up failed: %s (error %lu)\n", what.c_str(), GetLastError());
  std::exit(2);
}

// Works depth first, because RemoveDirectoryA only removes an empty folder.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      // Following these two entries would recurse without end; `continue` still runs FindNextFileA
      // in the loop condition.
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        // DeleteFileA refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

ScratchFolder::ScratchFolder() {
  char temp[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof temp, temp);
  // When the buffer is too small the call returns the size it needs, so a large value is a failure
  // too.
  if (length == 0 || length > MAX_PATH) Abort("GetTempPathA");
  std::string base(temp, length);
  if (!base.empty() && base.back() == '\\') base.pop_back();
  // CreateDirectoryA fails on an existing name, so success proves the folder is new. Process 120
  // at tick 5000 tries "cw-platform-120-5000", then a higher number.
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    std::string candidate = base + "\\cw-platform-" + std::to_string(GetCurrentProcessId()) +
                            "-" + std::to_string(GetTickCount() + attempt);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
  }
  Abort("CreateDirectoryA under " + base);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

void WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Abort("create " + path);
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != bytes.size()) Abort("write " + path);
}

std::string ReadBytes(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Abort("open " + path);
  std::string bytes;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  CloseHandle(file);
  return bytes;
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Any failure to open counts as enforced, even a missing file, so the file must exist.
// OPEN_EXISTING leaves its content alone.
bool ReadOnlyIsEnforced(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  CloseHandle(file);
  return false;
}

std::string ProgramFolder() {
  char path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A path that does not fit is cut and reported as MAX_PATH long, hence `>=`.
  if (length == 0 || length >= MAX_PATH) Abort("GetModuleFileNameA");
  std::string folder(path, length);
  return folder.substr(0, folder.find_last_of('\\'));
}

void CopyDummyTo(const std::string& path) {
  std::string dummy = ProgramFolder() + "\\cw_dummy.exe";
  if (!CopyFileA(dummy.c_str(), path.c_str(), FALSE)) Abort("copy " + dummy + " to " + path);
}

std::string FileNamePart(const std::string& exe_file) {
  size_t cut = exe_file.find_last_of("\\:");
  return cut == std::string::npos ? exe_file : exe_file.substr(cut + 1);
}

// Folds A to Z only; accented letters must match byte for byte.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

Child::Child(const std::string& command_line) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  // CreateProcessA takes a writable command line, so it gets a copy.
  std::string writable = command_line;
  if (!CreateProcessA(nullptr, &writable[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info_)) {
    // A null hProcess marks a child that never started; the other methods test for it.
    info_ = PROCESS_INFORMATION{};
  }
}

Child::~Child() {
  if (info_.hProcess == nullptr) return;
  if (ExitCode() == STILL_ACTIVE) {
    TerminateProcess(info_.hProcess, 1);
    // Termination is asynchronous. Waiting lets the program file be deleted afterwards, so declare
    // a Child after the ScratchFolder it runs from.
    WaitForSingleObject(info_.hProcess, 10000);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool Child::WaitForEnd(DWORD guard_ms) {
  return info_.hProcess != nullptr && WaitForSingleObject(info_.hProcess, guard_ms) == WAIT_OBJECT_0;
}

// Also 0 when the child never started, so check id() before trusting a 0.
DWORD Child::ExitCode() const {
  DWORD code = 0;
  if (info_.hProcess == nullptr || !GetExitCodeProcess(info_.hProcess, &code)) return 0;
  return code;
}

std::vector<DWORD> ProcessIdsNamed(const std::string& name) {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more;
       more = Process32Next(snapshot, &entry)) {
    if (SameTextIgnoringCase(FileNamePart(entry.szExeFile), name)) {
      ids.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return ids;
}

bool WaitUntilListed(const std::string& name, bool want_present, DWORD guard_ms) {
  ULONGLONG give_up = GetTickCount64() + guard_ms;
  for (;;) {
    // With want_present true, an empty list gives true != true, so polling goes on; one match
    // gives false != true and ends it. The list is read at least once, even with a guard of 0.
    if (ProcessIdsNamed(name).empty() != want_present) return true;
    if (GetTickCount64() > give_up) return false;
    Sleep(20);
  }
}

}  // namespace cwtest

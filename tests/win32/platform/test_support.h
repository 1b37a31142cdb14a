// Helpers of the platform tests: a scratch folder that removes itself, raw file access through the
// system (not through the code under test), and dummy programs the tests start and end.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace cwtest {

// A new empty folder under the user's temporary folder, removed with everything in it by the
// destructor. Aborts the test program when it cannot be made.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Full path, no trailing backslash.
  const std::string& path() const { return path_; }
  // path() + "\\" + name.
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Whole-file helpers; they abort the test program on failure.
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool FileExists(const std::string& path);
// Whether the system refuses to open this read-only file for writing (Wine run as root does not).
bool ReadOnlyIsEnforced(const std::string& path);

// Folder of the running test program, where the build puts cw_dummy.exe and cw_probe.dll.
std::string ProgramFolder();
// A copy of the windowless dummy program, e.g. ScratchFolder / "KELRUN.EXE".
void CopyDummyTo(const std::string& path);

// The text after the last '\\' or ':' of a process's executable field.
std::string FileNamePart(const std::string& exe_file);
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

// A started process; terminated (if still running) and closed by the destructor.
class Child {
 public:
  // CreateProcessA of `command_line`; id() is 0 when it could not be started.
  explicit Child(const std::string& command_line);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  DWORD id() const { return info_.dwProcessId; }
  // Waits at most `guard_ms` for the end (a hang guard, not a timing); true when it ended.
  bool WaitForEnd(DWORD guard_ms);
  // STILL_ACTIVE while running.
  DWORD ExitCode() const;

 private:
  PROCESS_INFORMATION info_ = {};
};

// Ids of the processes whose file-name part matches `name` (letter case ignored), by the system's
// own snapshot.
std::vector<DWORD> ProcessIdsNamed(const std::string& name);
// Polls ProcessIdsNamed until the answer satisfies `want_present`; a hang guard of `guard_ms`.
bool WaitUntilListed(const std::string& name, bool want_present, DWORD guard_ms);

}  // namespace cwtest

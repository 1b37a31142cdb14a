#include "platform/win32/processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/text.h"

namespace platform {
namespace {

// The wide entry record: a program's name is taken whole, whatever the ANSI code page holds.
using WideEntry = tagPROCESSENTRY32W;
using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using WalkFn = BOOL(WINAPI*)(HANDLE, WideEntry*);

struct ToolHelp {
  CreateSnapshotFn create_snapshot = nullptr;
  WalkFn first = nullptr;
  WalkFn next = nullptr;
  // The walk needs all three, so one missing name rules out the list.
  bool usable() const { return create_snapshot && first && next; }
};

template <typename Fn>
Fn Lookup(HMODULE kernel, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

// Looked up once, at start-up: a local static's guard would cost the stub the library's locking
// code for it.
const ToolHelp kToolHelp = [] {
  ToolHelp found;
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel != nullptr) {
    found.create_snapshot = Lookup<CreateSnapshotFn>(kernel, "CreateToolhelp32Snapshot");
    found.first = Lookup<WalkFn>(kernel, "Process32FirstW");
    found.next = Lookup<WalkFn>(kernel, "Process32NextW");
  }
  return found;
}();
const ToolHelp& ToolHelpFunctions() { return kToolHelp; }

}  // namespace

std::optional<std::vector<ProcessEntry>> Win32Processes::Snapshot() {
  const ToolHelp& tool_help = ToolHelpFunctions();
  if (!tool_help.usable()) return std::nullopt;
  HANDLE snapshot = tool_help.create_snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE || snapshot == nullptr) return std::nullopt;
  struct Closer {
    HANDLE handle;
    ~Closer() { CloseHandle(handle); }
  } closer{snapshot};
  std::vector<ProcessEntry> processes;
  WideEntry entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = tool_help.first(snapshot, &entry); more;
       more = tool_help.next(snapshot, &entry)) {
    ProcessEntry process;
    process.id = entry.th32ProcessID;
    // szExeFile is MAX_PATH characters and normally zero-terminated; never read past it. In
    // program text (platform/text.h): a character the ANSI code page lacks travels as its
    // escape instead of the "?" the ANSI walk gave.
    size_t length = 0;
    while (length < MAX_PATH && entry.szExeFile[length] != L'\0') ++length;
    process.exe_file = FromUtf16(Utf16View(entry.szExeFile, length));
    processes.push_back(std::move(process));
  }
  return processes;
}

bool Win32Processes::Terminate(uint32_t id) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
  // Also the result for an id whose process is already gone.
  if (process == nullptr) return false;
  bool ended = TerminateProcess(process, 0) != 0;
  CloseHandle(process);
  return ended;
}

}  // namespace platform

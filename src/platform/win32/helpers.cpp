#include "platform/win32/helpers.h"

#include <shellapi.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace platform {

namespace {

constexpr wchar_t kHelperSwitch[] = L"/cargowrighter-helper";
constexpr uint32_t kBlockMagic = 0x31485743;  // "CWH1"
constexpr uint32_t kSlots = 16;               // requests waiting for one helper at most
constexpr uint32_t kPathBytes = 2048;         // a destination's UTF-8 with its terminating zero
constexpr DWORD kLookEveryMs = 100;           // how often Rest looks for helpers that ended
constexpr DWORD kRestMs = 2;                  // Rest's longest wait for an answer
constexpr DWORD kIdleWaitMs = 64;             // an idle helper's wait before it looks at the installer
constexpr DWORD kEndWaitMs = 5000;            // how long End waits before it ends a helper

enum SlotState : LONG { kFree = 0, kHanded = 1, kAnswered = 2 };

struct Slot {
  volatile LONG state;    // SlotState: kFree, kAnswered the installer's; kHanded the helper's
  volatile LONG outcome;  // HelperOutcome, once answered
  uint64_t data_at;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  uint32_t stored_crc;
  uint32_t path_bytes;  // without the terminating zero
  char path[kPathBytes];
};

std::wstring HexText(HANDLE handle) {
  wchar_t text[16];
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  int n = 0;
  for (int shift = 28; shift >= 0; shift -= 4)
    text[n++] = L"0123456789abcdef"[(value >> shift) & 15];
  return std::wstring(text, n);
}

// The handle value written by HexText; nullptr for anything else.
HANDLE HandleFromText(const wchar_t* text) {
  uintptr_t value = 0;
  int digits = 0;
  for (; *text; ++text, ++digits) {
    const wchar_t c = *text;
    int v = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
    if (v < 0 || digits == 8) return nullptr;
    value = value << 4 | static_cast<uintptr_t>(v);
  }
  return digits == 8 ? reinterpret_cast<HANDLE>(value) : nullptr;
}

// Inheritable only while one helper is being started, so that no helper inherits another's.
class InheritedFor {
 public:
  explicit InheritedFor(std::initializer_list<HANDLE> handles) : handles_(handles) {
    Set(HANDLE_FLAG_INHERIT);
  }
  ~InheritedFor() { Set(0); }
  InheritedFor(const InheritedFor&) = delete;
  InheritedFor& operator=(const InheritedFor&) = delete;

 private:
  void Set(DWORD flag) {
    for (HANDLE handle : handles_) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, flag);
  }
  std::initializer_list<HANDLE> handles_;
};

// Wakes the other side when it said it sleeps; a system call only then, so that under Wine a
// busy ring asks its server nothing.
void WakeIfSleeping(volatile LONG& sleeps, HANDLE event) {
  if (InterlockedExchange(&sleeps, 0)) SetEvent(event);
}

}  // namespace

struct Win32Helpers::Block {
  uint32_t magic;
  uint32_t slots;
  volatile LONG stop;             // set by the installer: the helper ends after its request
  volatile LONG helper_sleeps;    // the helper waits for `handed` to be set
  volatile LONG installer_sleeps; // the installer waits for `answered` to be set
  uint32_t unused;
  Slot ring[kSlots];              // served in order, from the first
};

bool Win32Helpers::StartOne() {
  if (!self_ && !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                                 &self_, SYNCHRONIZE, FALSE, 0)) {
    return false;
  }
  if (!job_) {
    // The helpers end with this process however it ends: killed, it leaves no helper writing
    // what was handed to it. Where the system gives no such job, a helper notices by itself.
    job_ = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job_ && !SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits,
                                         sizeof limits)) {
      CloseHandle(job_);
      job_ = nullptr;
    }
  }
  wchar_t module[32768];
  const DWORD length = GetModuleFileNameW(nullptr, module, 32768);
  if (length == 0 || length >= 32768) return false;
  Helper helper;
  helper.section =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Block), nullptr);
  if (!helper.section) return false;
  helper.block =
      static_cast<Block*>(MapViewOfFile(helper.section, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Block)));
  if (!helper.block) {
    CloseHandle(helper.section);
    return false;
  }
  helper.block->magic = kBlockMagic;
  helper.block->slots = kSlots;
  helper.handed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  helper.answered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto undo = [&] {
    if (helper.handed) CloseHandle(helper.handed);
    if (helper.answered) CloseHandle(helper.answered);
    UnmapViewOfFile(helper.block);
    CloseHandle(helper.section);
    return false;
  };
  if (!helper.handed || !helper.answered) return undo();
  std::wstring command = L"\"" + std::wstring(module, length) + L"\" " + kHelperSwitch + L" " +
                         HexText(helper.section) + L" " + HexText(self_) + L" " +
                         HexText(helper.handed) + L" " + HexText(helper.answered);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_FORCEOFFFEEDBACK;  // no busy cursor for a program without windows
  PROCESS_INFORMATION started{};
  BOOL made;
  {
    InheritedFor inherited({helper.section, self_, helper.handed, helper.answered});
    made = CreateProcessW(module, &command[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                          nullptr, &startup, &started);
  }
  if (!made) return undo();
  if (job_) AssignProcessToJobObject(job_, started.hProcess);
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  helper.process = started.hProcess;
  helpers_.push_back(helper);
  return true;
}

std::optional<uint32_t> Win32Helpers::Hand(const HelperRequest& request) {
  if (request.destination.size() >= kPathBytes) return std::nullopt;
  // One more helper with each request until all run: starting one takes the window's thread some
  // 10 ms under Wine, and the window answers between entries.
  if (!refused_ && helpers_.size() < static_cast<size_t>(count_)) {
    try {
      refused_ = !StartOne();
    } catch (const std::exception&) {
      // No memory to note it: one started nonetheless goes when End closes the job.
      refused_ = true;
    }
  }
  for (size_t k = 0; k < helpers_.size(); ++k) {
    const size_t h = (next_ + k) % helpers_.size();
    Helper& helper = helpers_[h];
    if (helper.gone) continue;
    Slot& slot = helper.block->ring[helper.head];
    if (slot.state != kFree) continue;
    slot.data_at = request.data_at;
    slot.compressed_size = request.compressed_size;
    slot.uncompressed_size = request.uncompressed_size;
    slot.stored_crc = request.stored_crc;
    slot.path_bytes = static_cast<uint32_t>(request.destination.size());
    std::memcpy(slot.path, request.destination.c_str(), request.destination.size() + 1);
    slot.outcome = static_cast<LONG>(HelperOutcome::kPending);
    InterlockedExchange(&slot.state, kHanded);  // the request's fields before its state
    WakeIfSleeping(helper.block->helper_sleeps, helper.handed);
    const uint32_t ticket = static_cast<uint32_t>(h) * kSlots + helper.head;
    helper.head = (helper.head + 1) % kSlots;
    next_ = h + 1;
    return ticket;
  }
  return std::nullopt;
}

size_t Win32Helpers::Capacity() const {
  return count_ > 0 ? static_cast<size_t>(count_) * kSlots : 0;
}

HelperOutcome Win32Helpers::Poll(uint32_t ticket) {
  const size_t h = ticket / kSlots;
  if (h >= helpers_.size()) return HelperOutcome::kLost;
  Helper& helper = helpers_[h];
  Slot& slot = helper.block->ring[ticket % kSlots];
  auto answered = [&] {
    return InterlockedCompareExchange(&slot.state, kAnswered, kAnswered) == kAnswered;
  };
  if (!answered()) {
    if (helper.gone) return HelperOutcome::kLost;
    // Said before the last look, so that an answer after it sets `answered` for Rest.
    InterlockedExchange(&helper.block->installer_sleeps, 1);
    waited_on_ = h;
    if (!answered()) return HelperOutcome::kPending;
  }
  const LONG outcome = slot.outcome;
  InterlockedExchange(&slot.state, kFree);
  // A helper answers with one of the three; anything else is no answer to trust.
  if (outcome >= static_cast<LONG>(HelperOutcome::kInstalled) &&
      outcome <= static_cast<LONG>(HelperOutcome::kStopped)) {
    return static_cast<HelperOutcome>(outcome);
  }
  return HelperOutcome::kNotInstalled;
}

void Win32Helpers::Rest() {
  // Until the helper last polled for answers (or for at most kRestMs): woken by its answer, not
  // by the system's timer, whose ticks are 15.6 ms apart on Windows.
  if (waited_on_ < helpers_.size() && !helpers_[waited_on_].gone)
    WaitForSingleObject(helpers_[waited_on_].answered, kRestMs);
  else
    Sleep(1);
  const DWORD now = GetTickCount();
  if (now - looked_at_ < kLookEveryMs) return;
  looked_at_ = now;
  for (Helper& helper : helpers_) {
    if (!helper.gone && WaitForSingleObject(helper.process, 0) == WAIT_OBJECT_0) helper.gone = true;
  }
}

void Win32Helpers::End() {
  for (Helper& helper : helpers_) {
    InterlockedExchange(&helper.block->stop, 1);
    SetEvent(helper.handed);
  }
  for (Helper& helper : helpers_) {
    if (WaitForSingleObject(helper.process, kEndWaitMs) != WAIT_OBJECT_0) {
      TerminateProcess(helper.process, 1);
      WaitForSingleObject(helper.process, kEndWaitMs);
    }
    CloseHandle(helper.process);
    CloseHandle(helper.handed);
    CloseHandle(helper.answered);
    UnmapViewOfFile(helper.block);
    CloseHandle(helper.section);
  }
  helpers_.clear();
  waited_on_ = SIZE_MAX;
  if (self_) CloseHandle(self_);
  self_ = nullptr;
  if (job_) CloseHandle(job_);
  job_ = nullptr;
  refused_ = false;
  next_ = 0;
}

bool ServeAsHelper(const std::function<HelperOutcome(const HelperRequest&)>& serve) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return false;
  const bool helper = argc >= 2 && std::wcscmp(argv[1], kHelperSwitch) == 0;
  const bool whole = helper && argc == 6;
  HANDLE section = whole ? HandleFromText(argv[2]) : nullptr;
  HANDLE installer = whole ? HandleFromText(argv[3]) : nullptr;
  HANDLE handed = whole ? HandleFromText(argv[4]) : nullptr;
  HANDLE answered = whole ? HandleFromText(argv[5]) : nullptr;
  LocalFree(argv);
  if (!helper) return false;
  // Started so by anything but the installer, the handles are not the installer's block: the
  // helper ends, having done nothing.
  using Block = Win32Helpers::Block;
  auto* block = section ? static_cast<Block*>(
                              MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Block)))
                        : nullptr;
  MEMORY_BASIC_INFORMATION mapped{};
  if (!block || !VirtualQuery(block, &mapped, sizeof mapped) ||
      mapped.RegionSize < sizeof(Block) || block->magic != kBlockMagic ||
      block->slots != kSlots || !installer || !handed || !answered) {
    return true;
  }
  uint32_t next = 0;
  unsigned idle = 0;
  while (!block->stop) {
    Slot& slot = block->ring[next];
    auto is_handed = [&] {
      return InterlockedCompareExchange(&slot.state, kHanded, kHanded) == kHanded;
    };
    if (!is_handed()) {
      // Nothing handed: a few yields, then a wait until the installer hands more, looking now
      // and then whether it still runs (killed, it cannot say stop).
      if (++idle < 64) {
        SwitchToThread();
        continue;
      }
      InterlockedExchange(&block->helper_sleeps, 1);
      if (!is_handed() && !block->stop &&
          WaitForSingleObject(handed, kIdleWaitMs) == WAIT_TIMEOUT &&
          WaitForSingleObject(installer, 0) != WAIT_TIMEOUT) {
        break;
      }
      InterlockedExchange(&block->helper_sleeps, 0);
      continue;
    }
    idle = 0;
    HelperRequest request;
    request.data_at = slot.data_at;
    request.compressed_size = slot.compressed_size;
    request.uncompressed_size = slot.uncompressed_size;
    request.stored_crc = slot.stored_crc;
    const uint32_t bytes = slot.path_bytes < kPathBytes ? slot.path_bytes : 0;
    HelperOutcome outcome = HelperOutcome::kNotInstalled;
    if (bytes > 0) {
      try {
        request.destination.assign(slot.path, bytes);
        outcome = serve(request);
      } catch (const std::exception&) {
        outcome = HelperOutcome::kStopped;  // no memory for the path
      }
    }
    slot.outcome = static_cast<LONG>(outcome);
    InterlockedExchange(&slot.state, kAnswered);
    WakeIfSleeping(block->installer_sleeps, answered);
    next = (next + 1) % kSlots;
  }
  return true;
}

}  // namespace platform

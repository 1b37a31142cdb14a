/*
 * Runs tasks on a fixed set of threads fed by a linked first-in, first-out queue. Submit appends a
 * task and wakes a thread; RunNext unlinks it, runs it outside lock_, marks it finished and wakes
 * the callers of Wait. Exclusively uses a separate lock, so a long critical section does not hold
 * up queueing.
 */
#include "platform/win32/workers.h"

#include <algorithm>
#include <cstdlib>

#include "platform/win32/system.h"

namespace platform {
namespace {

constexpr int kMostWorkers = 8;
constexpr SIZE_T kStackBytes = 256 * 1024;  // inflation and the check need little stack

class Locked {
 public:
  explicit Locked(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~Locked() { ReleaseSRWLockExclusive(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  SRWLOCK& lock_;
};

}  // namespace

int ExtractionWorkerCount() {
  char text[8];
  DWORD n = GetEnvironmentVariableA("CARGOWRIGHTER_WORKERS", text, sizeof text);
  // The call returns 0 when the variable is unset and the needed size when the buffer is too
  // small. Both cases, like "0" or "9", fall through to the processor count.
  if (n > 0 && n < sizeof text) {
    int asked = std::atoi(text);
    if (asked >= 1 && asked <= kMostWorkers) return asked;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return std::clamp<int>(static_cast<int>(info.dwNumberOfProcessors), 1, kMostWorkers);
}

Win32Workers::Win32Workers(int count) : count_(std::max(count, 1)) {}

Win32Workers::~Win32Workers() {
  {
    // Set under the lock so that a thread about to sleep on queued_ cannot miss the wake. RunNext
    // gives up only on an empty queue, so tasks already queued still run.
    Locked locked(lock_);
    stopping_ = true;
  }
  WakeAllConditionVariable(&queued_);
  for (HANDLE thread : threads_) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
}

void Win32Workers::Start() {
  started_ = true;
  for (int i = 0; i < count_; ++i) {
    HANDLE thread = CreateThread(nullptr, kStackBytes, &ThreadMain, this,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread) threads_.push_back(thread);
  }
}

void Win32Workers::Submit(Task& task) {
  task.next_queued = nullptr;
  task.finished = false;
  {
    Locked locked(lock_);
    if (!started_) Start();
    (last_ ? last_->next_queued : first_) = &task;
    last_ = &task;
  }
  if (threads_.empty()) {
    // No thread could be had: the task runs here.
    RunNext(/*wait=*/false);
    return;
  }
  WakeConditionVariable(&queued_);
}

bool Win32Workers::Wait(Task& task, int timeout_ms) {
  // On the counter the window's slices are measured on, not on the coarser tick count.
  const int64_t until = SteadyMs() + timeout_ms;
  Locked locked(lock_);
  for (;;) {
    if (task.finished) return true;
    // Worked out afresh after each wake, which may be spurious or meant for another task: woken 20
    // ms into a 50 ms wait, it sleeps at most 30 ms more.
    const int64_t left = until - SteadyMs();
    if (left <= 0) return false;
    SleepConditionVariableSRW(&finished_, &lock_, static_cast<DWORD>(left), 0);
  }
}

// SRW locks are not recursive, so `critical` must not call Exclusively again.
void Win32Workers::Exclusively(const std::function<void()>& critical) {
  Locked locked(critical_);
  critical();
}

DWORD WINAPI Win32Workers::ThreadMain(void* self) {
  static_cast<Win32Workers*>(self)->Work();
  return 0;
}

bool Win32Workers::RunNext(bool wait) {
  Task* task;
  {
    // Taken under the same lock as it is found: two threads never take one task.
    Locked locked(lock_);
    while (wait && !first_ && !stopping_) SleepConditionVariableSRW(&queued_, &lock_, INFINITE, 0);
    if (!first_) return false;  // nothing left (stopping)
    task = first_;
    first_ = task->next_queued;
    if (!first_) last_ = nullptr;
  }
  task->Run();
  {
    Locked locked(lock_);
    task->finished = true;
  }
  // Once the lock is released a waiter may see `finished` and destroy the task, so `task` is not
  // touched from here on.
  WakeAllConditionVariable(&finished_);
  return true;
}

void Win32Workers::Work() {
  while (RunNext(/*wait=*/true)) {
  }
}

}  // namespace platform

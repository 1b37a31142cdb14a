// The compression pipeline's lock, condition and worker threads: the standard library's where it
// has them, Win32's under mingw-w64's win32 thread model, whose standard library has none.
#pragma once

#include <functional>
#include <memory>

#ifdef _WIN32
#include <windows.h>

#include <mutex>  // std::unique_lock, std::lock_guard (no std::mutex in this thread model)
#else
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace pack {

#ifdef _WIN32

class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void lock() { AcquireSRWLockExclusive(&lock_); }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }
  SRWLOCK* native() { return &lock_; }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

class Condition {
 public:
  Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;
  template <typename Ready>
  void wait(std::unique_lock<Mutex>& lock, Ready ready) {
    while (!ready()) SleepConditionVariableSRW(&condition_, lock.mutex()->native(), INFINITE, 0);
  }
  void notify_all() { WakeAllConditionVariable(&condition_); }

 private:
  CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

// Runs `work` on a thread of its own from construction; join() waits for it to return.
class Thread {
 public:
  explicit Thread(std::function<void()> work);
  Thread(Thread&& other) noexcept : handle_(other.handle_), work_(std::move(other.work_)) {
    other.handle_ = nullptr;
  }
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread();
  void join();

 private:
  HANDLE handle_ = nullptr;
  std::unique_ptr<std::function<void()>> work_;
};

#else

using Mutex = std::mutex;
using Condition = std::condition_variable;
using Thread = std::thread;

#endif

// The number of processors, at least 1.
unsigned ProcessorCount();

}  // namespace pack

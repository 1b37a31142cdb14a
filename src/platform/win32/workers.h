// The extraction's worker threads on Windows: Win32 threads, an SRW lock and condition variables
// (mingw-w64's win32 thread model has no std::thread or std::mutex).
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "platform/workers.h"

namespace platform {

// How many workers the extraction takes: the machine's processors, at most 8; the environment
// variable CARGOWRIGHTER_WORKERS (1 to 8), when set, says otherwise (for the benchmarks).
int ExtractionWorkerCount();

class Win32Workers : public Workers {
 public:
  // `count` workers (at least 1), started with the first task.
  explicit Win32Workers(int count);
  // Lets every queued task finish, then ends the threads.
  ~Win32Workers() override;
  Win32Workers(const Win32Workers&) = delete;
  Win32Workers& operator=(const Win32Workers&) = delete;

  int Count() const override { return count_; }
  // When no thread can be started, the task runs here and now.
  void Submit(Task& task) override;
  bool Wait(Task& task, int timeout_ms) override;
  void Exclusively(const std::function<void()>& critical) override;

 private:
  static DWORD WINAPI ThreadMain(void* self);
  void Work();
  void Start();
  // Takes the next queued task, waiting for one when `wait` says so, and runs it; false when
  // there is none (stopping).
  bool RunNext(bool wait);

  const int count_;
  SRWLOCK lock_ = SRWLOCK_INIT;  // guards everything below
  CONDITION_VARIABLE queued_ = CONDITION_VARIABLE_INIT;
  CONDITION_VARIABLE finished_ = CONDITION_VARIABLE_INIT;
  Task* first_ = nullptr;  // the queue: the next to start, linked by next_queued
  Task* last_ = nullptr;
  bool stopping_ = false;
  std::vector<HANDLE> threads_;
  bool started_ = false;
  SRWLOCK critical_ = SRWLOCK_INIT;
};

}  // namespace platform

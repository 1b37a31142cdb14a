// Worker threads for the installer's window thread. The window thread hands them tasks that own
// only bytes (read, inflate, write, read back) and waits for each, a slice at a time, handling
// its messages in between. What a task writes is the caller's to read once Wait says it finished.
#pragma once

#include <functional>

namespace platform {

// A piece of work for a worker. Run must not throw. The two fields are the workers' own.
class Task {
 public:
  virtual void Run() = 0;

  Task* next_queued = nullptr;
  bool finished = false;

 protected:
  ~Task() = default;
};

class Workers {
 public:
  virtual ~Workers() = default;
  // How many tasks run at once, at least 1.
  virtual int Count() const = 0;
  // Queues `task`, which must stay until it finished, to run on a worker; tasks start in the
  // order queued. Never fails.
  virtual void Submit(Task& task) = 0;
  // Waits at most `timeout_ms` for `task` (queued) to finish; true when it has. Never fails.
  virtual bool Wait(Task& task, int timeout_ms) = 0;
  // Runs `critical` while no other task runs one of its own (one lock for all the tasks); what it
  // throws passes, the lock released.
  virtual void Exclusively(const std::function<void()>& critical) = 0;
};

}  // namespace platform

// Workers for native tests: queued tasks run on the calling thread, and only when one is waited
// for, finishing in an order the test chooses: any of the `count` oldest unfinished tasks may
// finish next (as on `count` threads), picked by a seeded generator. Every first wait for a task
// times out, so that the caller's handling of messages between waits runs too, unless
// `first_waits_time_out` says otherwise (tasks that each finish within a wait).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/workers.h"

namespace fake {

class FakeWorkers : public platform::Workers {
 public:
  int count = 4;
  uint32_t seed = 1;  // 0: the oldest task always finishes first
  std::vector<int> finished;  // queue places (from 0) in the order the tasks finished
  int exclusive_runs = 0;
  bool first_waits_time_out = true;
  std::function<void()> on_run;  // called as each task runs (a test moves its clock there)

  int Count() const override { return count; }
  void Submit(platform::Task& task) override {
    task.finished = false;
    tasks_.push_back(&task);
    done_.push_back(false);
    waited_.push_back(false);
  }
  bool Wait(platform::Task& task, int) override {
    if (task.finished) return true;
    const size_t at = Find(task);
    if (!waited_[at] && first_waits_time_out) {
      waited_[at] = true;
      return false;
    }
    while (!task.finished) {
      std::vector<size_t> running;
      // (A finished task may be gone: only its own flags are read.)
      for (size_t t = 0; t < tasks_.size() && running.size() < static_cast<size_t>(count); ++t)
        if (!done_[t]) running.push_back(t);
      size_t next = running.front();
      if (seed != 0) {
        seed = seed * 1103515245u + 12345u;
        next = running[(seed >> 16) % running.size()];
      }
      if (on_run) on_run();
      tasks_[next]->Run();
      tasks_[next]->finished = true;
      done_[next] = true;
      finished.push_back(static_cast<int>(next));
    }
    return true;
  }
  void Exclusively(const std::function<void()>& critical) override {
    ++exclusive_runs;
    critical();
  }
  // Tasks queued and not run yet.
  int pending() const {
    int n = 0;
    for (bool d : done_) n += d ? 0 : 1;
    return n;
  }

 private:
  size_t Find(const platform::Task& task) const {
    // The latest queued at this address (an earlier one there finished and went).
    size_t at = tasks_.size() - 1;
    while (tasks_[at] != &task) --at;
    return at;
  }

  std::vector<platform::Task*> tasks_;  // in the order queued
  std::vector<bool> done_, waited_;
};

}  // namespace fake

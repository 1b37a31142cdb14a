// The extraction's helper processes on Windows: copies of this program, started with a section of
// shared memory and a handle on this process, both inherited.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "platform/helpers.h"

namespace platform {

class Win32Helpers : public Helpers {
 public:
  // `count` helpers (none when below 1), started with the first request.
  explicit Win32Helpers(int count) : count_(count) {}
  ~Win32Helpers() override { End(); }
  Win32Helpers(const Win32Helpers&) = delete;
  Win32Helpers& operator=(const Win32Helpers&) = delete;

  std::optional<uint32_t> Hand(const HelperRequest& request) override;
  HelperOutcome Poll(uint32_t ticket) override;
  size_t Capacity() const override;
  void Rest() override;
  void End() override;

  struct Block;  // the memory shared with one helper

 private:
  struct Helper {
    HANDLE process = nullptr;
    HANDLE section = nullptr;
    HANDLE handed = nullptr;    // set when a request is handed to it, sleeping
    HANDLE answered = nullptr;  // set when it answered, this process sleeping
    Block* block = nullptr;
    uint32_t head = 0;  // the slot the next request goes to
    bool gone = false;  // ended: its unanswered requests are lost
  };
  // Starts one more helper; false when it cannot be had.
  bool StartOne();

  const int count_;
  HANDLE self_ = nullptr;  // this process, for the helpers to notice that it ended
  HANDLE job_ = nullptr;   // the helpers' job, which ends them when this process ends
  bool refused_ = false;   // a helper could not be started: no more are tried
  std::vector<Helper> helpers_;
  size_t next_ = 0;       // the helper tried first for the next request
  size_t waited_on_ = SIZE_MAX;  // the helper whose answer was last found pending
  DWORD looked_at_ = 0;   // when Rest last looked for helpers that ended (tick count)
};

// In a process that Win32Helpers started: serves the requests of its ring with `serve` until
// the installer ends them or ends itself, then returns true. True at once, having done nothing,
// in any other start with the helpers' switch; false in a start without it.
bool ServeAsHelper(const std::function<HelperOutcome(const HelperRequest&)>& serve);

}  // namespace platform

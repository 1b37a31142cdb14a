// GoogleTest's hook for port adjustments, found before its own empty one. mingw-w64's win32
// thread model has no std::mutex or std::condition_variable, which GoogleTest's Notification is
// built on; this one is a Win32 manual-reset event instead.
#ifndef CW_GTEST_CUSTOM_PORT_H_
#define CW_GTEST_CUSTOM_PORT_H_

#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

// Lets a controller thread hold new threads until notified (GoogleTest's own use only).
class Notification {
 public:
  Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace internal
}  // namespace testing

#endif  // CW_GTEST_CUSTOM_PORT_H_

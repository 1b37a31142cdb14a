/*
 * Runs a callable on a Win32 thread where the standard library offers none, and reports the
 * processor count on either platform.
 */
#include "tools/pack/threads.h"

#include <new>

#ifdef _WIN32
#include <process.h>
#endif

namespace pack {

#ifdef _WIN32

namespace {

unsigned __stdcall RunWork(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return 0;
}

}  // namespace

// The callable lives on the heap so that its address, which the running thread uses, survives a
// move of the Thread object.
Thread::Thread(std::function<void()> work)
    : work_(std::make_unique<std::function<void()>>(std::move(work))) {
  handle_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunWork, work_.get(), 0, nullptr));
  if (!handle_) throw std::bad_alloc();
}

Thread::~Thread() {
  // The handle is null after join or a move, so nothing is waited for twice.
  if (handle_) {
    join();
  }
}

void Thread::join() {
  WaitForSingleObject(handle_, INFINITE);
  CloseHandle(handle_);
  handle_ = nullptr;
}

unsigned ProcessorCount() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors ? info.dwNumberOfProcessors : 1;
}

#else

unsigned ProcessorCount() {
  unsigned n = std::thread::hardware_concurrency();
  return n ? n : 1;
}

#endif

}  // namespace pack

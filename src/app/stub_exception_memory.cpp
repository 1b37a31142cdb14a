// The memory of the installer stub's exceptions, on 32-bit Windows.
//
// A thrown object lives in a block of the heap behind the header the runtime keeps for it. The
// library's allocator also sets up an emergency pool for when the heap is exhausted (some 70 KB
// taken from the heap at start-up, with a lock and a free list): 3 KB of the stub. The stub's
// exceptions are small (a text, a memory shortage), so a few fixed slots stand in for that pool.
// Each thread's record of the exceptions it has caught is kept in a system thread-local slot
// instead of the library's emulated thread-local storage (2 KB). Linked into a program, these
// functions keep the library's out of it.

#include "app/stub_exception_memory.h"

#if defined(__MINGW32__) && defined(__i386__)
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <windows.h>

namespace {

constexpr std::size_t kHeader = stub::kExceptionHeader;

// For a heap that cannot give a thrown object's block: the emergency slots.
constexpr std::size_t kSlotSize = 512, kSlots = 16;
alignas(16) unsigned char slots[kSlots][kSlotSize];
std::atomic<bool> taken[kSlots];

void* FromSlots(std::size_t size) {
  if (size > kSlotSize) return nullptr;
  for (std::size_t i = 0; i < kSlots; ++i)
    if (!taken[i].exchange(true, std::memory_order_acquire)) return slots[i];
  return nullptr;
}

}  // namespace

extern "C" {

// The object's memory, its header cleared; the program ends (std::terminate) when neither the
// heap nor a slot can hold it, as the library's does when its pool is exhausted too.
void* __cxa_allocate_exception(std::size_t thrown_size) noexcept {
  const std::size_t size = thrown_size + kHeader;
  void* block = size < thrown_size ? nullptr : std::malloc(size);
  if (block == nullptr && size >= thrown_size) block = FromSlots(size);
  if (block == nullptr) std::terminate();
  std::memset(block, 0, kHeader);
  return static_cast<unsigned char*>(block) + kHeader;
}

void __cxa_free_exception(void* object) noexcept {
  unsigned char* block = static_cast<unsigned char*>(object) - kHeader;
  const std::uintptr_t offset =
      reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(slots);
  if (offset < sizeof slots) {
    taken[offset / kSlotSize].store(false, std::memory_order_release);
  } else {
    std::free(block);
  }
}

}  // extern "C"

namespace {

// The runtime's record of one thread's exceptions: those caught and not yet done with, and how
// many are in flight.
struct ThreadExceptions {
  void* caught;
  unsigned int uncaught;
};

std::atomic<DWORD> slot{TLS_OUT_OF_INDEXES};

// The system slot, taken on first use (an exception may be thrown before this file's
// initialisers run).
DWORD Slot() {
  DWORD s = slot.load(std::memory_order_acquire);
  if (s != TLS_OUT_OF_INDEXES) return s;
  const DWORD mine = TlsAlloc();
  if (mine == TLS_OUT_OF_INDEXES) std::terminate();
  if (slot.compare_exchange_strong(s, mine, std::memory_order_acq_rel)) return mine;
  TlsFree(mine);
  return s;
}

// The system's slot functions leave the thread's last error as they found it, as the runtime's
// own thread-local storage does: handlers read it after a throw.
ThreadExceptions* ThisThread() {
  const DWORD last_error = GetLastError();
  const DWORD s = Slot();
  auto* record = static_cast<ThreadExceptions*>(TlsGetValue(s));
  if (record == nullptr) {
    record = static_cast<ThreadExceptions*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ThreadExceptions)));
    if (record == nullptr || !TlsSetValue(s, record)) std::terminate();
  }
  SetLastError(last_error);
  return record;
}

// A thread that ends gives its record back (the system calls the program's thread-local
// callbacks as each thread ends).
void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
  if (reason != DLL_THREAD_DETACH) return;
  const DWORD s = slot.load(std::memory_order_acquire);
  if (s == TLS_OUT_OF_INDEXES) return;
  if (void* record = TlsGetValue(s)) {
    TlsSetValue(s, nullptr);
    HeapFree(GetProcessHeap(), 0, record);
  }
}

}  // namespace

extern "C" {

__attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK stub_thread_event =
    OnThreadEvent;

void* __cxa_get_globals() noexcept { return ThisThread(); }
void* __cxa_get_globals_fast() noexcept { return ThisThread(); }

}  // extern "C"
#endif

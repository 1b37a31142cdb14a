// The memory of the installer stub's exceptions, on 32-bit Windows.
//
// A thrown object lives in a block of the heap behind the header the runtime keeps for it. The
// library's allocator also sets up an emergency pool for when the heap is exhausted (some 70 KB
// taken from the heap at start-up, with a lock and a free list): 3 KB of the stub. The stub's exceptions
// are small (a text, a memory shortage), so a few fixed slots stand in for that pool. Linked into
// a program, these functions keep the library's out of it.

#include "app/stub_exception_memory.h"

#if defined(__MINGW32__) && defined(__i386__)
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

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
#endif

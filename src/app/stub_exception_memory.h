// The memory of the installer stub's thrown objects (stub_exception_memory.cpp).
#pragma once

#include <cstddef>

namespace stub {

// Bytes of the runtime's header before each thrown object, its reference count and exception
// record, on 32-bit Windows: the Win32 tests hold it to the runtime's own reckoning.
constexpr std::size_t kExceptionHeader = 0x60;

}  // namespace stub

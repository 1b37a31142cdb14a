// The stub's memory for thrown objects, in a program that carries it instead of the library's
// (the link would fail if both were in it): the room it leaves before each object is the
// runtime's header, whatever the object's size, and objects of every size are thrown, caught and
// given back.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <exception>
#include <string>
#include <typeinfo>

#include "app/stub_exception_memory.h"

extern "C" void* __cxa_allocate_exception(std::size_t thrown_size) noexcept;
extern "C" void __cxa_free_exception(void* object) noexcept;

namespace {

TEST(StubExceptionMemory, LeavesExactlyTheRuntimesHeaderBeforeTheObject) {
  for (std::size_t size : {std::size_t{1}, sizeof(std::string), std::size_t{4096}}) {
    SCOPED_TRACE(size);
    auto* object = static_cast<unsigned char*>(__cxa_allocate_exception(size));
    std::memset(object, 0xA5, size);  // the object's bytes are the thrower's
    // The runtime finds its header from the object's address, as it does on every throw.
    auto* header = reinterpret_cast<unsigned char*>(__cxxabiv1::__cxa_init_primary_exception(
        object, const_cast<std::type_info*>(&typeid(int)), nullptr));
    EXPECT_EQ(static_cast<std::size_t>(object - header), stub::kExceptionHeader);
    __cxa_free_exception(object);
  }
}

struct Big {
  char bytes[8192];
  int mark;
};

TEST(StubExceptionMemory, ObjectsOfEverySizeAreThrownAndCaught) {
  for (int round = 0; round < 100; ++round) {
    try {
      throw round;
    } catch (int caught) {
      EXPECT_EQ(caught, round);
    }
    try {
      Big big;
      big.mark = round;
      throw big;
    } catch (const Big& caught) {
      EXPECT_EQ(caught.mark, round);
    }
    try {
      throw std::string(300, 'x') + std::to_string(round);
    } catch (const std::string& caught) {
      EXPECT_EQ(caught, std::string(300, 'x') + std::to_string(round));
    }
  }
}

}  // namespace

// The stub's memory for exceptions, in a program that carries it instead of the library's (the
// link would fail if both were in it): the room it leaves before each object is the runtime's
// header, whatever the object's size; objects of every size are thrown, caught and given back;
// each thread keeps its own caught exceptions, and the system's last error survives a throw.
#include <windows.h>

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

TEST(StubExceptionMemory, TheLastErrorSurvivesAThrowAndItsCatch) {
  SetLastError(4242);
  try {
    throw 1;
  } catch (int) {
    EXPECT_EQ(GetLastError(), 4242u);
  }
}

// Counts the exceptions in flight as it is destroyed during unwinding.
struct InFlight {
  int* seen;
  ~InFlight() { *seen = std::uncaught_exceptions(); }
};

struct Rendezvous {
  HANDLE caught;   // set by the first thread once inside its handler
  HANDLE done;     // set by the second thread once it has thrown and caught its own
  int first_seen = -1, second_seen = -1;
  int rethrown = 0, second_caught = 0;
};

DWORD WINAPI HoldsACaughtException(void* parameter) {
  auto& r = *static_cast<Rendezvous*>(parameter);
  try {
    try {
      InFlight counting{&r.first_seen};
      throw 11;
    } catch (int) {
      SetEvent(r.caught);
      WaitForSingleObject(r.done, 60000);
      throw;  // its own exception, whatever the other thread caught meanwhile
    }
  } catch (int value) {
    r.rethrown = value;
  }
  return 0;
}

DWORD WINAPI ThrowsWhileTheOtherHolds(void* parameter) {
  auto& r = *static_cast<Rendezvous*>(parameter);
  WaitForSingleObject(r.caught, 60000);
  try {
    InFlight counting{&r.second_seen};
    throw 22;
  } catch (int value) {
    r.second_caught = value;
  }
  SetEvent(r.done);
  return 0;
}

TEST(StubExceptionMemory, EachThreadKeepsItsOwnCaughtExceptions) {
  Rendezvous r;
  r.caught = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  r.done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE threads[2] = {CreateThread(nullptr, 0, HoldsACaughtException, &r, 0, nullptr),
                       CreateThread(nullptr, 0, ThrowsWhileTheOtherHolds, &r, 0, nullptr)};
  ASSERT_NE(threads[0], nullptr);
  ASSERT_NE(threads[1], nullptr);
  EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, 60000), WAIT_OBJECT_0);
  for (HANDLE h : {threads[0], threads[1], r.caught, r.done}) CloseHandle(h);
  EXPECT_EQ(r.rethrown, 11);
  EXPECT_EQ(r.second_caught, 22);
  EXPECT_EQ(r.first_seen, 1);   // one in flight on each thread, not two
  EXPECT_EQ(r.second_seen, 1);
  EXPECT_EQ(std::uncaught_exceptions(), 0);
}

}  // namespace

// Exceptions in a program that carries the stub's walk of its unwind table instead of the
// runtime's sorted search (the link would fail if both were in it): each frame's entry found,
// destructors run on the way out, handlers matched by type, rethrows, and throws on several
// threads at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
struct dwarf_eh_bases {
  void* tbase;
  void* dbase;
  void* func;
};
const void* _Unwind_Find_FDE(void* pc, dwarf_eh_bases* bases);
}

namespace {

struct Failure : std::runtime_error {
  explicit Failure(int depth) : std::runtime_error("failure at " + std::to_string(depth)) {}
};

// Counts the objects destroyed while an exception leaves the frames that own them.
struct Counted {
  int* destroyed;
  ~Counted() { ++*destroyed; }
};

__attribute__((noinline)) int Descend(int depth, int* destroyed) {
  Counted here{destroyed};
  if (depth == 0) throw Failure(depth);
  return Descend(depth - 1, destroyed) + 1;  // not a tail call: each level keeps its frame
}

__attribute__((noinline)) void RethrowOnTheWay(int* destroyed) {
  Counted here{destroyed};
  try {
    Descend(3, destroyed);
  } catch (const Failure&) {
    ++*destroyed;
    throw;
  }
}

int global_value = 7;

extern "C" void CallWithCleanup(void (*callback)(), int* counter);

TEST(StubUnwind, FindsTheEntryOfTheProgramsOwnFunctions) {
  dwarf_eh_bases bases = {};
  const uintptr_t function = reinterpret_cast<uintptr_t>(&Descend);
  ASSERT_NE(_Unwind_Find_FDE(reinterpret_cast<void*>(function + 1), &bases), nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(bases.func), function);
  // Data is no function's code.
  EXPECT_EQ(_Unwind_Find_FDE(&global_value, &bases), nullptr);
}

TEST(StubUnwind, ExceptionsReachTheirHandlersThroughEveryFrame) {
  struct Case {
    const char* name;
    std::function<void(int*)> fail;
    int destroyed;    // objects destroyed on the way out
    std::string what;
  };
  const Case cases[] = {
      {"ten frames down", [](int* d) { Descend(9, d); }, 10, "failure at 0"},
      {"caught, counted and rethrown on the way", [](int* d) { RethrowOnTheWay(d); }, 6,
       "failure at 0"},
      {"through a std::function", [](int* d) {
         std::function<void()> inner = [d] { Descend(2, d); };
         Counted outer{d};
         inner();
       }, 4, "failure at 0"},
      {"through a C function's cleanup",
       [](int* d) { CallWithCleanup([] { throw Failure(0); }, d); }, 1, "failure at 0"},
      {"a handler that throws anew",
       [](int* d) {
         try {
           Descend(1, d);
         } catch (const Failure&) {
           throw std::logic_error("from the handler");
         }
       },
       2, "from the handler"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int destroyed = 0;
    try {
      c.fail(&destroyed);
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.what);
    }
    EXPECT_EQ(destroyed, c.destroyed);
  }
}

TEST(StubUnwind, AllocationFailureArrivesAsBadAlloc) {
  EXPECT_THROW(
      {
        std::vector<char> huge;
        huge.reserve(static_cast<size_t>(-1) / 2);
      },
      std::bad_alloc);
}

// Several threads throwing at once: the walk keeps no state of its own between look-ups.
DWORD WINAPI ThrowMany(void* parameter) {
  int& caught = *static_cast<int*>(parameter);
  for (int i = 0; i < 500; ++i) {
    int destroyed = 0;
    try {
      Descend(i % 8, &destroyed);
    } catch (const Failure&) {
      if (destroyed == i % 8 + 1) ++caught;
    }
  }
  return 0;
}

TEST(StubUnwind, ThreadsThrowAtOnce) {
  constexpr int kThreads = 8;
  int caught[kThreads] = {};
  HANDLE threads[kThreads];
  for (int t = 0; t < kThreads; ++t) {
    threads[t] = CreateThread(nullptr, 0, ThrowMany, &caught[t], 0, nullptr);
    ASSERT_NE(threads[t], nullptr);
  }
  EXPECT_EQ(WaitForMultipleObjects(kThreads, threads, TRUE, 60000), WAIT_OBJECT_0);
  for (int t = 0; t < kThreads; ++t) {
    CloseHandle(threads[t]);
    EXPECT_EQ(caught[t], 500) << "thread " << t;
  }
}

}  // namespace

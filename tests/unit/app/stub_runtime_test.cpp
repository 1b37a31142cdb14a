// The installer stub's own standard-library throw helpers: each failure must still arrive as an
// exception the stub's handlers catch (std::bad_alloc for the inflation buffers, std::exception
// for the error report and the per-entry catch), with the library's text, never as an abort.
#include <gtest/gtest.h>

#include <bits/functexcept.h>

#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/error.h"

namespace {

struct Case {
  const char* name;
  std::function<void()> fail;
  std::string text;  // what() of the cw::ProgramError thrown
};

TEST(StubRuntime, LibraryFaultsArriveAsProgramErrorsWithTheLibraryText) {
  const std::size_t big = static_cast<std::size_t>(-1);
  const Case cases[] = {
      {"length", [] { std::__throw_length_error("vector::reserve"); }, "vector::reserve"},
      {"logic", [] { std::__throw_logic_error("basic_string: construction from null is not valid"); },
       "basic_string: construction from null is not valid"},
      {"range",
       [] {
         std::__throw_out_of_range_fmt("%s: __pos (which is %zu) > this->size() (which is %zu)",
                                       "basic_string::substr", std::size_t{7}, std::size_t{3});
       },
       "basic_string::substr: __pos (which is 7) > this->size() (which is 3)"},
      {"range, largest size and a percent sign",
       [big] { std::__throw_out_of_range_fmt("%s (%zu%%)", "bitset", big); },
       "bitset (" + std::to_string(big) + "%)"},
      {"vector::at", [] { std::vector<int>(2).at(5); },
       "vector::_M_range_check: __n (which is 5) >= this->size() (which is 2)"},
      {"vector::reserve past max_size",
       [] { std::vector<char> v; v.reserve(v.max_size() + std::size_t{1}); }, "vector::reserve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.fail();
      ADD_FAILURE() << "nothing thrown";
    } catch (const cw::ProgramError& e) {
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
}

// The inflation code tells a memory shortage from other failures by these types.
TEST(StubRuntime, AllocationFailuresStayStandard) {
  EXPECT_THROW(std::__throw_bad_alloc(), std::bad_alloc);
  EXPECT_THROW(std::__throw_bad_array_new_length(), std::bad_array_new_length);
}

}  // namespace

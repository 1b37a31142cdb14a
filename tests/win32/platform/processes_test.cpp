/*
 * Runs the process wrapper against live processes: the test program itself and copies of a dummy
 * program started under chosen names. Snapshots are searched for known ids, and terminations are
 * confirmed through the child's own handle as well as the wrapper's answer. Ids can be reused by
 * the system, which shapes the checks made after a process has ended.
 */
#include "platform/win32/processes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/win32/platform/test_support.h"

namespace {

using cwtest::Child;

// Id and name must match in the same entry: a name alone could belong to another instance, an id
// alone to an unrelated process. Only the file-name part is compared, without regard to case, so
// "KELRUN.EXE" matches "kelrun.exe".
bool Listed(const std::vector<platform::ProcessEntry>& list, DWORD id, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const platform::ProcessEntry& entry) {
    return entry.id == id && cwtest::SameTextIgnoringCase(cwtest::FileNamePart(entry.exe_file), name);
  });
}

class Win32ProcessesTest : public ::testing::Test {
 protected:
  cwtest::ScratchFolder folder_;
  platform::Win32Processes processes_;
};

TEST_F(Win32ProcessesTest, SnapshotListsThisProgram) {
  auto list = processes_.Snapshot();
  ASSERT_TRUE(list.has_value());
  EXPECT_TRUE(Listed(*list, GetCurrentProcessId(), "cw_platform_tests.exe"));
  // A second call takes a fresh snapshot rather than repeating the first.
  auto again = processes_.Snapshot();
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(Listed(*again, GetCurrentProcessId(), "cw_platform_tests.exe"));
}

// A companion program running under its name in capitals, twice.
TEST_F(Win32ProcessesTest, BothInstancesAreListedAndEnded) {
  std::string program = folder_ / "KELRUN.EXE";
  cwtest::CopyDummyTo(program);
  // The quotes keep a scratch path containing spaces together as one program name.
  Child first("\"" + program + "\"");
  Child second("\"" + program + "\"");
  ASSERT_NE(first.id(), 0u);
  ASSERT_NE(second.id(), 0u);

  auto list = processes_.Snapshot();
  ASSERT_TRUE(list.has_value());
  EXPECT_TRUE(Listed(*list, first.id(), "kelrun.exe"));
  EXPECT_TRUE(Listed(*list, second.id(), "kelrun.exe"));
  auto entry = std::find_if(list->begin(), list->end(),
                            [&](const platform::ProcessEntry& e) { return e.id == first.id(); });
  ASSERT_NE(entry, list->end());
  // Unlike Listed, this comparison is case-sensitive, so a wrapper that changed the name's case
  // would fail here.
  EXPECT_EQ(cwtest::FileNamePart(entry->exe_file), "KELRUN.EXE") << "the name as the system has it";

  EXPECT_TRUE(processes_.Terminate(first.id()));
  EXPECT_TRUE(processes_.Terminate(second.id()));
  ASSERT_TRUE(first.WaitForEnd(10000));
  ASSERT_TRUE(second.WaitForEnd(10000));
  // Terminate is expected to end a process with exit code 0.
  EXPECT_EQ(first.ExitCode(), 0u);
  EXPECT_EQ(second.ExitCode(), 0u);
  EXPECT_TRUE(cwtest::WaitUntilListed("kelrun.exe", false, 10000));
}

TEST_F(Win32ProcessesTest, TerminateOfAGoneProcessAnswersFalse) {
  std::string program = folder_ / "pelrun.exe";
  cwtest::CopyDummyTo(program);
  DWORD gone = 0;
  {
    // The inner block destroys the Child before the wait below; an open handle would keep the
    // process object, and with it the id, alive.
    Child child("\"" + program + "\"");
    ASSERT_NE(child.id(), 0u);
    gone = child.id();
    ASSERT_TRUE(processes_.Terminate(gone));
    ASSERT_TRUE(child.WaitForEnd(10000));
  }
  // Wine keeps an ended process openable (and "terminable") for a moment after its last handle
  // is closed; wait until the system has forgotten the id.
  ULONGLONG give_up = GetTickCount64() + 10000;
  for (;;) {
    // A successful open means the id is still known, so the loop closes the handle and tries again
    // every 20 ms, for at most about 10 seconds.
    HANDLE still = OpenProcess(SYNCHRONIZE, FALSE, gone);
    if (still == nullptr) break;
    CloseHandle(still);
    ASSERT_LT(GetTickCount64(), give_up) << "process " << gone << " is never forgotten";
    Sleep(20);
  }
  auto list = processes_.Snapshot();
  ASSERT_TRUE(list.has_value());
  // If the id already belongs to another process, the call below would end that stranger, so the
  // test is skipped.
  if (std::any_of(list->begin(), list->end(),
                  [&](const platform::ProcessEntry& e) { return e.id == gone; })) {
    GTEST_SKIP() << "id " << gone << " was given to a new process at once";
  }
  EXPECT_FALSE(processes_.Terminate(gone));
  EXPECT_FALSE(processes_.Terminate(0)) << "the idle process cannot be opened";
}

}  // namespace

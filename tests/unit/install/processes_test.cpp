/*
 * Runs the code that finds and ends programs by file name against a fake process list and clock,
 * so nothing real is ended or waited for. The tests go from the bare name comparison, through
 * single end and look calls, to StopProductPrograms, which adds repetition, pauses and a time
 * bound. Each sets up the fakes, makes its call, then reads the lists and counters the fakes kept,
 * which show what the result cost.
 */
#include "install/processes.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_services.h"
#include "tests/unit/install/recording_view.h"

namespace {

struct MatchCase {
  const char* exe_field;
  const char* name;
  bool match;
};

TEST(ProcessNameMatches, FileNamePartIgnoringAsciiCaseOnly) {
  const MatchCase cases[] = {
      {"Glimfold.exe", "Glimfold.exe", true},
      {"GLIMFOLD.EXE", "Glimfold.exe", true},
      {"C:\\WINDOWS\\system32\\kelrun.exe", "kelrun.exe", true},
      {"C:kelrun.exe", "kelrun.exe", true},
      {"\\??\\C:\\x\\KelRun.Exe", "kelrun.exe", true},
      {"skelrun.exe", "kelrun.exe", false},       // one more letter in front
      {"kelrun.exe.bak", "kelrun.exe", false},
      {"C:\\kelrun.exe\\other.exe", "kelrun.exe", false},
      {"Éclair.exe", "éclair.exe", false},        // accented letters keep their case
      {"éclair.exe", "éclair.exe", true},
      {"", "kelrun.exe", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(install::ProcessNameMatches(c.exe_field, c.name), c.match)
        << c.exe_field << " vs " << c.name;
  }
}

TEST(Processes, EndProcessesByNameEndsEveryInstanceAndNothingElse) {
  fake::FakeProcesses processes;
  uint32_t a = processes.Add("kelrun.exe");
  processes.Add("melrun.exe");
  uint32_t b = processes.Add("C:\\WINDOWS\\system32\\KELRUN.EXE");
  install::EndProcessesByName(processes, "kelrun.exe");
  // The ids are in the order of the end requests, so the instances go in listing order; the second
  // matches despite its folder and capitals.
  EXPECT_EQ(processes.terminated, (std::vector<uint32_t>{a, b}));
  EXPECT_FALSE(install::IsProcessRunning(processes, "kelrun.exe"));
  EXPECT_TRUE(install::IsProcessRunning(processes, "melrun.exe"));
  // One snapshot for the ending and one for each of the two looks: 1 + 1 + 1 = 3, so both
  // instances were ended from a single listing.
  EXPECT_EQ(processes.snapshots, 3);
}

TEST(Processes, NoSnapshotMeansNotRunningAndNothingEnded) {
  fake::FakeProcesses processes;
  processes.Add("kelrun.exe");
  processes.no_snapshot = true;
  EXPECT_FALSE(install::IsProcessRunning(processes, "kelrun.exe"));
  install::EndProcessesByName(processes, "kelrun.exe");
  // kelrun.exe was added but cannot be listed, and no end request may go out on a guess.
  EXPECT_EQ(processes.terminate_calls, 0);
}

struct StopFixture : ::testing::Test {
  installtest::RecordingView view;
  fake::FakeProcesses processes;
  fake::FakeClock clock;
};

TEST_F(StopFixture, NothingRunningTakesOneSnapshotPerProgram) {
  auto stopped = install::StopProductPrograms(processes, clock, view);
  EXPECT_TRUE(stopped.ended.empty());
  EXPECT_TRUE(stopped.still_running.empty());
  EXPECT_EQ(processes.snapshots, 4);  // main program ended once, three companion checks
  EXPECT_EQ(clock.sleeps, 0);
}

TEST_F(StopFixture, EndsMainProgramOnceAndEachCompanionUntilGone) {
  processes.Add("Glimfold.exe");
  processes.Add("melrun.exe");
  processes.Add("melrun.exe");
  processes.Add("pelrun.exe");
  processes.linger = 2;  // listed for two more snapshots after being told to end
  auto stopped = install::StopProductPrograms(processes, clock, view);
  EXPECT_TRUE(stopped.still_running.empty());
  // Two melrun.exe processes give one entry, because the list is by program name. Glimfold.exe was
  // running too but is absent: ended covers the companions alone.
  EXPECT_EQ(stopped.ended, (std::vector<std::string>{"melrun.exe", "pelrun.exe"}));
  for (const char* name : {"melrun.exe", "pelrun.exe"}) {
    EXPECT_FALSE(install::IsProcessRunning(processes, name)) << name;
  }
}

TEST_F(StopFixture, UnkillableCompanionIsBoundedAndTheOthersStillStop) {
  processes.Add("kelrun.exe");
  processes.Add("pelrun.exe");
  processes.unkillable.insert("kelrun.exe");
  clock.step = 0;  // only the pauses move the clock
  int pumps = 0;
  // The view calls this from HandlePendingMessages, so pumps can be held against the number of
  // sleeps below.
  view.on_messages = [&] { ++pumps; };
  auto stopped = install::StopProductPrograms(processes, clock, view);
  EXPECT_EQ(stopped.still_running, (std::vector<std::string>{"kelrun.exe"}));
  EXPECT_EQ(stopped.ended, (std::vector<std::string>{"pelrun.exe"}));
  EXPECT_TRUE(processes.Listed("kelrun.exe"));
  EXPECT_FALSE(processes.Listed("pelrun.exe"));
  // Gave up once the bound had passed, pausing between attempts and keeping the window alive
  // (pelrun.exe's looks that it stays gone pause too).
  EXPECT_GE(clock.slept, install::kCompanionStopBoundMs);
  // slept totals the pauses of the whole call, so the ceiling is the bound, plus
  // kCompanionGoneLooks pauses for pelrun.exe, plus less than two more.
  EXPECT_LT(clock.slept, install::kCompanionStopBoundMs +
                             (2 + install::kCompanionGoneLooks) * install::kCompanionRetryPauseMs);
  EXPECT_EQ(pumps, clock.sleeps);
}

// Another program starts the companion anew each time it has ended, a look or two later: it is
// ended again and again until the bound, then named as still running.
TEST_F(StopFixture, CompanionStartedAgainByAnotherProgramIsNamedOnceTheBoundIsSpent) {
  for (int after : {1, 2, 3}) {
    SCOPED_TRACE(after);
    // These hide the fixture's members of the same names, so each round starts with no time slept
    // and no processes; view is shared.
    fake::FakeProcesses processes;
    fake::FakeClock clock;
    clock.step = 0;
    processes.Add("C:\\Tools\\kelrun.exe");
    processes.Add("pelrun.exe");
    // Mapping the path to itself makes the restarts endless.
    processes.restarted_as["C:\\Tools\\kelrun.exe"] = "C:\\Tools\\kelrun.exe";
    processes.restart_after = after;
    auto stopped = install::StopProductPrograms(processes, clock, view);
    EXPECT_EQ(stopped.still_running, (std::vector<std::string>{"kelrun.exe"}));
    EXPECT_EQ(stopped.ended, (std::vector<std::string>{"pelrun.exe"}));
    EXPECT_GE(clock.slept, install::kCompanionStopBoundMs);
    EXPECT_LT(clock.slept, install::kCompanionStopBoundMs + 4 * install::kCompanionRetryPauseMs);
    // More than ten endings show that the returning program was ended again, not just watched
    // until the bound.
    EXPECT_GT(processes.terminated.size(), 10u);
  }
  // Started again once only: ended again, and then it stays gone.
  fake::FakeProcesses once;
  once.Add("C:\\Tools\\kelrun.exe");
  // The new path has no entry of its own in restarted_as, so its ending is final: two endings in
  // all. Its folder and letter case differ, yet it still has to match kelrun.exe.
  once.restarted_as["C:\\Tools\\kelrun.exe"] = "C:\\Other\\KELRUN.EXE";
  once.restart_after = 2;
  auto stopped = install::StopProductPrograms(once, clock, view);
  EXPECT_TRUE(stopped.still_running.empty());
  EXPECT_EQ(stopped.ended, (std::vector<std::string>{"kelrun.exe"}));
  EXPECT_EQ(once.terminated.size(), 2u);
  EXPECT_FALSE(install::IsProcessRunning(once, "kelrun.exe"));
}

}  // namespace

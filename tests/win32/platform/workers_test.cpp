// The extraction's worker threads for real: many tasks at once, each finishing whenever it does,
// and a whole extraction run on them against real files.
#include "platform/win32/workers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/extraction.h"
#include "payload/writer.h"
#include "platform/win32/win32_platform.h"
#include "profile/profile.h"
#include "tests/unit/install/recording_view.h"
#include "tests/win32/platform/test_support.h"

namespace {

TEST(Win32Workers, RunEveryTaskOnceAndSayWhenEachFinished) {
  // Short tasks, so that workers often find the queue empty and race for the next one.
  platform::Win32Workers workers(8);
  EXPECT_EQ(workers.Count(), 8);
  int inside = 0, most_inside = 0;  // tasks inside Exclusively at once
  struct Counting : platform::Task {
    platform::Win32Workers* workers;
    int* inside;
    int* most_inside;
    int i = 0, runs = 0;
    void Run() override {
      if (i % 7 == 0) Sleep(1);
      workers->Exclusively([&] {
        *most_inside = std::max(*most_inside, ++*inside);
        ++runs;
        --*inside;
      });
    }
  };
  std::vector<Counting> tasks(4000);
  for (int i = 0; i < 4000; ++i) {
    if (i % 50 == 0) Sleep(1);
    tasks[i].workers = &workers;
    tasks[i].inside = &inside;
    tasks[i].most_inside = &most_inside;
    tasks[i].i = i;
    workers.Submit(tasks[i]);
  }
  for (int i = 0; i < 4000; ++i) {
    while (!workers.Wait(tasks[i], 10)) {
    }
    EXPECT_EQ(tasks[i].runs, 1) << i;
  }
  EXPECT_EQ(most_inside, 1);
}

class OwnFile : public platform::Win32System {
 public:
  std::string ModuleFileName() override { return module; }
  std::string module;
};

TEST(Win32Workers, ExtractionOnEightWorkersInstallsEveryEntry) {
  cwtest::ScratchFolder scratch;
  std::vector<payload::PlainEntry> entries;
  for (int i = 0; i < 40; ++i) {
    std::string content(1000 * i * i + 7, '\0');
    uint32_t seed = i;
    for (char& c : content) {
      seed = seed * 1664525u + 1013904223u;
      c = char('a' + (seed >> 24) % 5);
    }
    entries.push_back({scratch / ("f" + std::to_string(i) + ".dat"), content});
  }
  const std::vector<uint8_t> image(4096, 'M');
  const std::vector<uint8_t> installer = payload::BuildInstaller(image, entries);
  cwtest::WriteBytes(scratch / "setup.exe", std::string(installer.begin(), installer.end()));

  platform::Win32Platform real;
  OwnFile system;
  system.module = scratch / "setup.exe";
  platform::Win32Workers workers(8);
  platform::Platform p{real.files, system, real.clock, real.registry, real.ini, real.shell,
                       real.processes, &workers};
  installtest::RecordingView view;
  view.folder = profile::kDefaultInstallFolder;  // every stored path as it is
  for (int round = 0; round < 3; ++round) {
    const payload::PayloadPlace place{static_cast<int32_t>(entries.size()), 4096,
                                      installer.size() - payload::kTrailerSize, 4096};
    install::Context context{p, view, place, {}};
    install::Failures failures;
    view.file_bar_positions.clear();
    install::RunExtraction(context, failures);
    EXPECT_TRUE(failures.empty());
    // Set to 0 before and after its range, then one step per entry, in entry order.
    ASSERT_EQ(view.file_bar_positions.size(), entries.size() + 2);
    for (size_t i = 1; i < view.file_bar_positions.size(); ++i) EXPECT_EQ(view.file_bar_positions[i], int(i) - 1);
    for (const payload::PlainEntry& e : entries)
      EXPECT_EQ(cwtest::ReadBytes(e.stored_path), e.content) << e.stored_path;
  }
}

}  // namespace

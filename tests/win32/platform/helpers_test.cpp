// The extraction's helper processes for real: copies of this test program, which serve their
// requests with ServeTestRequest below (see main.cpp).
#include "platform/win32/helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win32/platform/test_support.h"

// A helper of these tests writes, at each request's destination, the request's numbers, and
// answers by its CRC field: 0 installed, 1 not installed, 2 stopped. A destination ending in "!"
// ends the helper there and then, unanswered.
platform::HelperOutcome ServeTestRequest(const platform::HelperRequest& request) {
  if (!request.destination.empty() && request.destination.back() == '!') ExitProcess(3);
  HANDLE file = CreateFileA(request.destination.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return platform::HelperOutcome::kNotInstalled;
  const std::string text = std::to_string(request.data_at) + " " +
                           std::to_string(request.compressed_size) + " " +
                           std::to_string(request.uncompressed_size);
  DWORD written = 0;
  WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(file);
  static const platform::HelperOutcome kByCrc[] = {platform::HelperOutcome::kInstalled,
                                                   platform::HelperOutcome::kNotInstalled,
                                                   platform::HelperOutcome::kStopped};
  return kByCrc[request.stored_crc % 3];
}

namespace {

using platform::HelperOutcome;

// Polls `ticket` until it is answered, resting between; kPending after 20 s.
HelperOutcome Answer(platform::Win32Helpers& helpers, uint32_t ticket) {
  const ULONGLONG until = GetTickCount64() + 20000;
  for (;;) {
    const HelperOutcome outcome = helpers.Poll(ticket);
    if (outcome != HelperOutcome::kPending || GetTickCount64() > until) return outcome;
    helpers.Rest();
  }
}

platform::HelperRequest Request(const std::string& destination, uint32_t i) {
  return {uint64_t{1} << 33 | i, 1000 + i, 2000 + i, i, destination};
}

TEST(Win32Helpers, EveryRequestIsAnsweredWithItsOwnOutcomeAcrossHelpersAndAfterAnEnd) {
  cwtest::ScratchFolder scratch;
  platform::Win32Helpers helpers(3);
  EXPECT_EQ(helpers.Capacity(), 48u);
  for (int round = 0; round < 2; ++round) {  // ended after the first, started again
    SCOPED_TRACE(round);
    auto destination = [&](uint32_t i) {
      return scratch / ("r" + std::to_string(round) + "-" + std::to_string(i));
    };
    std::vector<uint32_t> tickets;
    for (uint32_t i = 0; i < 40; ++i) {
      const std::optional<uint32_t> ticket = helpers.Hand(Request(destination(i), i));
      ASSERT_TRUE(ticket) << i;
      tickets.push_back(*ticket);
    }
    for (uint32_t i = 0; i < 40; ++i) {
      const HelperOutcome expected = i % 3 == 0   ? HelperOutcome::kInstalled
                                     : i % 3 == 1 ? HelperOutcome::kNotInstalled
                                                  : HelperOutcome::kStopped;
      EXPECT_EQ(Answer(helpers, tickets[i]), expected) << i;
      EXPECT_EQ(cwtest::ReadBytes(destination(i)),
                std::to_string(uint64_t{1} << 33 | i) + " " + std::to_string(1000 + i) + " " +
                    std::to_string(2000 + i));
    }
    helpers.End();
  }
}

TEST(Win32Helpers, FullRingsAndDestinationsTooLongForASlotAreLeftToTheCaller) {
  cwtest::ScratchFolder scratch;
  platform::Win32Helpers helpers(1);
  EXPECT_FALSE(helpers.Hand(Request(scratch / std::string(2100, 'a'), 0)));
  std::vector<uint32_t> tickets;
  for (uint32_t i = 0; i < 16; ++i) {
    const std::optional<uint32_t> ticket = helpers.Hand(Request(scratch / std::to_string(i), 0));
    ASSERT_TRUE(ticket) << i;
    tickets.push_back(*ticket);
  }
  // Answered or not, a slot is the caller's until its answer is taken.
  Sleep(200);
  EXPECT_FALSE(helpers.Hand(Request(scratch / "one more", 0)));
  EXPECT_EQ(Answer(helpers, tickets.front()), HelperOutcome::kInstalled);
  EXPECT_TRUE(helpers.Hand(Request(scratch / "one more", 0)));
  helpers.End();
}

TEST(Win32Helpers, WhatAHelperThatEndedWasHandedIsLost) {
  cwtest::ScratchFolder scratch;
  platform::Win32Helpers helpers(1);
  const std::optional<uint32_t> first = helpers.Hand(Request(scratch / "first", 0));
  const std::optional<uint32_t> ends = helpers.Hand(Request(scratch / "ends!", 0));
  const std::optional<uint32_t> after = helpers.Hand(Request(scratch / "after", 0));
  ASSERT_TRUE(first && ends && after);
  EXPECT_EQ(Answer(helpers, *first), HelperOutcome::kInstalled);
  EXPECT_EQ(Answer(helpers, *ends), HelperOutcome::kLost);
  EXPECT_EQ(Answer(helpers, *after), HelperOutcome::kLost);
  EXPECT_FALSE(cwtest::FileExists(scratch / "after"));
  // Its only helper gone, nothing more is taken.
  EXPECT_FALSE(helpers.Hand(Request(scratch / "later", 0)));
  helpers.End();
}

}  // namespace

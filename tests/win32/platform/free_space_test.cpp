// The folder page's free-space label through the real system: drive C:'s free space and the
// decimal separator of the user's regional settings (run once in English, once in French).
#include <windows.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/win32/files.h"
#include "platform/win32/system.h"
#include "ui/folder_page.h"

namespace {

TEST(FreeSpaceLabel, ShowsDriveCInGibibytesWithTheRegionalSeparator) {
  const char* expected = std::getenv("CW_EXPECT_DECIMAL");
  if (expected == nullptr || expected[0] == '\0') GTEST_SKIP() << "CW_EXPECT_DECIMAL not set";
  platform::Win32FileSystem files;
  platform::Win32System system;

  ULARGE_INTEGER to_caller, total, total_free;
  ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &to_caller, &total, &total_free));
  const double gib = double(total_free.QuadPart) / (1024.0 * 1024.0 * 1024.0);

  const std::string text = ui::FreeSpaceText(files, system);
  ASSERT_GE(text.size(), 4u);
  EXPECT_EQ(text.substr(text.size() - 3), " Go");
  std::string number = text.substr(0, text.size() - 3);
  const char other = expected[0] == ',' ? '.' : ',';
  EXPECT_EQ(number.find(other), std::string::npos) << text;
  for (char& c : number) {
    if (c == expected[0]) c = '.';
  }
  // The free space may move a little between the two queries.
  EXPECT_NEAR(std::strtod(number.c_str(), nullptr), gib, 0.05) << text;
}

}  // namespace

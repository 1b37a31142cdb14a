/*
 * Checks the INI wrapper against real files in a scratch folder. Writes go through the wrapper and
 * are read back with the system's own profile call, so a fault shared by its writing and reading
 * cannot hide. The wrapper's own reader is then compared with known written values.
 */
#include "platform/win32/ini_files.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/win32/platform/test_support.h"

namespace {

class Win32IniFilesTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& file, const char* section, const char* key) {
    char value[512];
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, file.c_str());
    return value;
  }

  cwtest::ScratchFolder folder_;
  platform::Win32IniFiles ini_;
};

TEST_F(Win32IniFilesTest, WrittenValuesReadBack) {
  std::string file = folder_ / "glimfold.ini";
  struct Row {
    const char* section;
    const char* key;
    const char* value;
  } rows[] = {
      {"ShortCut", "LnkPROGRAMS1", "C:\\Start Menu\\Programs\\Vantorel\\Glimmerfold DEMO.lnk"},
      {"Language", "Lang", "Francais"},
      {"AppPath", "Path", "C:\\Program Files\\Vantorel\\Glimmerfold DEMO"},
      {"AppPath", "Empty", ""},
  };
  // All rows are written before any is read, so a later write that damaged an earlier entry would
  // show.
  for (const Row& row : rows) ASSERT_TRUE(ini_.WriteString(file, row.section, row.key, row.value));
  for (const Row& row : rows) EXPECT_EQ(Read(file, row.section, row.key), row.value) << row.key;

  ASSERT_TRUE(ini_.WriteString(file, "Language", "Lang", "English"));
  EXPECT_EQ(Read(file, "Language", "Lang"), "English") << "a second write replaces the value";
  // Sections appear in the order they were first written.
  std::string text = cwtest::ReadBytes(file);
  size_t shortcut = text.find("[ShortCut]"), language = text.find("[Language]"),
         app_path = text.find("[AppPath]");
  // Checking one position is enough: a missing section gives npos, the largest size_t, so a
  // missing [ShortCut] or [Language] fails one of the two comparisons below.
  ASSERT_NE(app_path, std::string::npos) << text;
  EXPECT_LT(shortcut, language);
  EXPECT_LT(language, app_path);
}

TEST_F(Win32IniFilesTest, RefusedWritesAnswerFalse) {
  std::string read_only = folder_ / "readonly.ini";
  cwtest::WriteBytes(read_only, "[AppPath]\r\nPath=C:\\old\r\n");
  ASSERT_TRUE(SetFileAttributesA(read_only.c_str(), FILE_ATTRIBUTE_READONLY));
  std::string a_folder = folder_ / "folder.ini";
  ASSERT_TRUE(CreateDirectoryA(a_folder.c_str(), nullptr));
  // Neither path can be opened as a file: one lacks its parent folder, the other is itself a
  // folder.
  std::vector<std::string> refused = {folder_ / "missing\\glimfold.ini", a_folder};
  bool read_only_enforced = cwtest::ReadOnlyIsEnforced(read_only);
  if (read_only_enforced) refused.push_back(read_only);  // not so under Wine as root
  for (const std::string& file : refused) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(ini_.WriteString(file, "AppPath", "Path", "C:\\new"));
  }
  // The refused write must also leave the earlier value in place.
  if (read_only_enforced) {
    EXPECT_EQ(Read(read_only, "AppPath", "Path"), "C:\\old");
  }
}

TEST_F(Win32IniFilesTest, ReadStringFindsWhatWasWrittenAndNothingElse) {
  std::string file = folder_ / "GlimfoldDEMO.ini";
  ASSERT_TRUE(ini_.WriteString(file, "Language", "Lang", "Francais"));
  ASSERT_TRUE(ini_.WriteString(file, "AppPath", "Path", "C:\\Program Files\\Vantorel\\R\xE9pertoire"));
  ASSERT_TRUE(ini_.WriteString(file, "AppPath", "Empty", ""));
  EXPECT_EQ(ini_.ReadString(file, "Language", "Lang"), "Francais");
  EXPECT_EQ(ini_.ReadString(file, "AppPath", "Path"), "C:\\Program Files\\Vantorel\\R\xE9pertoire");
  EXPECT_EQ(ini_.ReadString(file, "AppPath", "Empty"), "");
  // A missing key, section or file reads as "", the same as a value stored empty, so callers
  // cannot tell these cases apart.
  EXPECT_EQ(ini_.ReadString(file, "Language", "Other"), "");
  EXPECT_EQ(ini_.ReadString(file, "None", "Lang"), "");
  EXPECT_EQ(ini_.ReadString(folder_ / "missing.ini", "Language", "Lang"), "");
}

}  // namespace

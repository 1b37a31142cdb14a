/*
 * Tests the registry wrapper on real keys under HKEY_LOCAL_MACHINE, so the account running it
 * needs write access there. Values are written through key objects from Open and then examined
 * with direct API calls, which show the exact type and bytes stored. The fixture gives each run
 * its own base key and clears it after every test, so no test sees another's values.
 */
#include "platform/win32/registry.h"

#include <gtest/gtest.h>

#include "tests/win32/platform/test_support.h"

namespace {

// Every test works below a key of its own under HKEY_LOCAL_MACHINE, removed afterwards.
class Win32RegistryTest : public ::testing::Test {
 protected:
  // The process id in the name keeps two runs at the same time from sharing, or deleting, each
  // other's keys.
  Win32RegistryTest()
      : base_("Software\\Cargowrighter platform test " + std::to_string(GetCurrentProcessId())) {}
  ~Win32RegistryTest() override {
    // RegDeleteKeyA refuses a key that still has subkeys, so the tree is emptied first.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, base_.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, base_.c_str());
  }

  struct Stored {
    // Holds the code of the first call that failed, or ERROR_SUCCESS; type and bytes mean
    // something only in the latter case.
    LONG result = 0;
    DWORD type = 0;
    std::string bytes;  // as stored, terminating zero included
  };
  // Reads the raw data without going through the wrapper. A value over 1024 bytes gives
  // ERROR_MORE_DATA and leaves bytes empty.
  Stored Query(const std::string& path, const std::string& name) {
    Stored stored;
    HKEY key;
    stored.result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
    if (stored.result != ERROR_SUCCESS) return stored;
    char data[1024];
    DWORD size = sizeof data;
    stored.result = RegQueryValueExA(key, name.c_str(), nullptr, &stored.type,
                                     reinterpret_cast<BYTE*>(data), &size);
    if (stored.result == ERROR_SUCCESS) stored.bytes.assign(data, size);
    RegCloseKey(key);
    return stored;
  }

  const std::string base_;
  platform::Win32Registry registry_;
};

TEST_F(Win32RegistryTest, StringsAreStoredAsRegSzWithTheirTerminatingZero) {
  auto key = registry_.Open(base_ + "\\Uninstall\\Glimmerfold DEMO", true);
  ASSERT_NE(key, nullptr);
  struct Case {
    const char* name;
    std::string value;
  } cases[] = {
      {"Wait", ""},  // the Run-key marker's shape: one zero byte
      {"DisplayName", "Glimmerfold DEMO"},
      {"DisplayIcon", "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Glimfold.exe,0"},
      {"", "the key's default value"},
  };
  for (const Case& c : cases) ASSERT_TRUE(key->SetString(c.name, c.value)) << c.name;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stored stored = Query(base_ + "\\Uninstall\\Glimmerfold DEMO", c.name);
    ASSERT_EQ(stored.result, ERROR_SUCCESS);
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
    // RegSetValueEx stores just the bytes it is given, so the terminator has to be counted:
    // "Glimmerfold DEMO" is 16 characters and must occupy 17 bytes, while "" occupies one.
    EXPECT_EQ(stored.bytes, c.value + std::string(1, '\0'));
  }
}

TEST_F(Win32RegistryTest, RewritingAValueReplacesItWhole) {
  auto key = registry_.Open(base_, true);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->SetString("Wait", "a longer earlier value"));
  ASSERT_TRUE(key->SetString("Wait", ""));
  // The first value took 23 bytes; a single zero byte must remain, with nothing left of the longer
  // text.
  EXPECT_EQ(Query(base_, "Wait").bytes, std::string(1, '\0'));
}

TEST_F(Win32RegistryTest, OpenWithoutCreateNeedsAnExistingKey) {
  EXPECT_EQ(registry_.Open(base_ + "\\missing", false), nullptr);
  HKEY probe;
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (base_ + "\\missing").c_str(), 0, KEY_READ, &probe),
            ERROR_SUCCESS)
      << "opening must not create";
  // The returned object is dropped at once, yet the key must persist, as the next open without
  // create shows.
  ASSERT_NE(registry_.Open(base_ + "\\made", true), nullptr);
  EXPECT_NE(registry_.Open(base_ + "\\made", false), nullptr);
}

TEST_F(Win32RegistryTest, CreateMakesMissingParents) {
  // Not even the base key exists yet, so four levels have to be created by this one call.
  auto key = registry_.Open(base_ + "\\one\\two\\three", true);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->SetString("v", "x"));
  // The explicit length keeps the zero byte; built from the literal alone, the string would stop
  // before it.
  EXPECT_EQ(Query(base_ + "\\one\\two\\three", "v").bytes, std::string("x\0", 2));
}

TEST_F(Win32RegistryTest, DeleteValueRemovesOnlyThatValue) {
  auto key = registry_.Open(base_, true);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->SetString("Wait", ""));
  ASSERT_TRUE(key->SetString("Other", "stays"));
  EXPECT_TRUE(key->DeleteValue("Wait"));
  // A missing key would give this same code; reading "Other" next proves that the key itself is
  // still there.
  EXPECT_EQ(Query(base_, "Wait").result, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(base_, "Other").bytes, std::string("stays\0", 6));
  EXPECT_FALSE(key->DeleteValue("Wait")) << "already gone";
}

TEST_F(Win32RegistryTest, WritingIntoADeletedKeyIsRefused) {
  auto key = registry_.Open(base_ + "\\doomed", true);
  ASSERT_NE(key, nullptr);
  // Deleting succeeds although key still holds the key open; the handle stays valid, but writes
  // through it fail from then on.
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, (base_ + "\\doomed").c_str()), ERROR_SUCCESS);
  EXPECT_FALSE(key->SetString("DisplayName", "Glimmerfold DEMO"));
}

TEST_F(Win32RegistryTest, DeleteKeyRemovesAKeyWithItsValuesOnly) {
  const std::string entry = base_ + "\\Uninstall\\Glimmerfold DEMO";
  {
    // The block releases the key object before deletion, so the checks below see a key that nobody
    // holds open.
    auto key = registry_.Open(entry, true);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->SetString("DisplayName", "Vantorel Glimmerfold DEMO"));
  }
  // Deletion is not recursive: "Uninstall" still contains the entry, so it must be refused and the
  // entry must survive for the next line.
  EXPECT_FALSE(registry_.DeleteKey(base_ + "\\Uninstall")) << "a key with a subkey stays";
  EXPECT_TRUE(registry_.DeleteKey(entry));
  EXPECT_EQ(registry_.Open(entry, false), nullptr);
  EXPECT_NE(registry_.Open(base_ + "\\Uninstall", false), nullptr) << "its parent stays";
  EXPECT_FALSE(registry_.DeleteKey(entry)) << "a missing key";
}

}  // namespace

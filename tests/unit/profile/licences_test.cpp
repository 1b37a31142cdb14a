#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "profile/profile.h"

namespace profile {
// The packed texts of the stub, under other names beside the plain ones.
const char* PackedLicenceEnglish();
const char* PackedLicenceFrench();
}  // namespace profile

namespace {

TEST(Licences, ThePackedTextsAreTheTextsByteForByte) {
  struct Case {
    const char* name;
    const char* (*plain)();
    const char* (*packed)();
  } cases[] = {
      {"English", profile::LicenceEnglish, profile::PackedLicenceEnglish},
      {"French", profile::LicenceFrench, profile::PackedLicenceFrench},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plain = c.plain();
    ASSERT_GT(plain.size(), 4000u);
    EXPECT_EQ(std::string(c.packed()), plain);
    EXPECT_EQ(c.packed(), c.packed()) << "unpacked once, kept";
  }
  // Windows-1252 as the compiler makes it: the no-break space and the accented letters.
  const std::string french = profile::PackedLicenceFrench();
  EXPECT_NE(french.find("\xAB\xA0le Logiciel\xA0\xBB"), std::string::npos);
  EXPECT_NE(french.find("GLIMMERFOLD D\xC9MO\r\n"), std::string::npos);
  EXPECT_EQ(std::string(profile::PackedLicenceEnglish()).substr(0, 19), "VANTOREL END-USER L");
}

}  // namespace

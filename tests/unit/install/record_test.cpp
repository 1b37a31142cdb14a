/*
 * Follows an uninstall record as it is formatted, written, read back, parsed and merged with the
 * record of an earlier installation. The text closes with an End line holding the CRC-32 of what
 * stands before it, and damaged text is refused whole, not read in part. Sealed gives hand-made
 * text a valid checksum, so that a test can reach the checks behind it. File access goes through a
 * fake file system, while merging works on the structs alone.
 */
#include "install/record.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "payload/crc32.h"

#include "platform/fake/fake_platform.h"
#include "platform/text.h"

namespace {

// Other tests lean on these contents: the damage test searches the text for Glimfold.exe and a
// File line, and the merge test counts the files and folders.
install::Record Sample() {
  install::Record r;
  r.shortcuts = {"C:\\Profile\\Desktop\\Vantorel Glimmerfold DEMO.lnk"};
  r.files = {"C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Glimfold.exe",
             "C:\\WINDOWS\\system32\\kelrun.exe"};
  r.folders = {"C:\\Program Files\\Vantorel", "C:\\Program Files\\Vantorel\\Glimmerfold DEMO"};
  r.settings = {"C:\\WINDOWS\\GlimfoldDEMO.ini"};
  r.found = {"C:\\WINDOWS\\system32"};
  return r;
}

// Order within a list counts. A list added to Record must be added here too, or the round trip
// would not notice its loss.
bool Same(const install::Record& a, const install::Record& b) {
  return a.shortcuts == b.shortcuts && a.files == b.files && a.folders == b.folders &&
         a.settings == b.settings && a.found == b.found;
}

TEST(Record, ReadsBackWhatWasWrittenAccentsAndOtherScriptsIncluded) {
  fake::FakeFileSystem files;
  files.MakeFolders("C:\\WINDOWS");
  install::Record r = Sample();
  r.files.push_back("C:\\Program Files\\Vantorel\\R\xE9pertoire\\tray.bmp");  // Windows-1252 é
  // A user folder Windows-1252 cannot spell, whole.
  const std::string user = platform::FromUtf16(u"C:\\users\\\u0418\u0432\u0430\u043D\\Desktop");
  r.shortcuts.push_back(user + "\\Vantorel Glimmerfold DEMO.lnk");
  r.folders.push_back(user + "\\Vantorel");
  install::WriteRecord(files, "C:\\WINDOWS\\UninstallGlimfoldDEMO.dat", r);
  install::Record back;
  ASSERT_EQ(install::ReadRecord(files, "C:\\WINDOWS\\UninstallGlimfoldDEMO.dat", back),
            install::RecordState::kRead);
  EXPECT_TRUE(Same(back, r));
  // An empty record (nothing could be made) is a record too.
  ASSERT_TRUE(install::ParseRecord(install::FormatRecord({})));
}

TEST(Record, MissingIsToldApartFromDamaged) {
  fake::FakeFileSystem files;
  install::Record back;
  EXPECT_EQ(install::ReadRecord(files, "C:\\WINDOWS\\none.dat", back),
            install::RecordState::kMissing);
  files.WriteFile("C:\\WINDOWS\\locked.dat", install::FormatRecord(Sample()));
  // The content is a good record, so failing to open it is what gives kDamaged: a file that is
  // there must not pass for missing.
  files.unopenable.insert("C:\\WINDOWS\\locked.dat");
  EXPECT_EQ(install::ReadRecord(files, "C:\\WINDOWS\\locked.dat", back),
            install::RecordState::kDamaged);
}

// Closes `body` with its "End" line, as a writer would.
std::string Sealed(const std::string& body) {
  // Eight hex digits and the closing zero; %08X pads, so 0x1A2B is written 00001A2B.
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", payload::Crc32(body.data(), body.size()));
  return body + "End " + crc + "\r\n";
}

TEST(Record, AnyDamageRejectsTheWholeRecord) {
  const std::string good = install::FormatRecord(Sample());
  const std::string body = good.substr(0, good.find("End "));
  // Proves that Sealed closes text just as FormatRecord does. Otherwise the sealed cases below
  // might be refused for a bad checksum and not for their content.
  ASSERT_EQ(Sealed(body), good);
  std::string flipped = good;
  // G is 0x47, and 0x47 ^ 0x20 = 0x67, which is g, so the line keeps a valid form.
  flipped[good.find("Glimfold.exe")] ^= 0x20;  // one letter's case: the CRC-32 tells
  std::string unknown = body;
  unknown.replace(unknown.find("File "), 5, "Fila ");
  std::string lf_only;
  for (char c : good)
    if (c != '\r') lf_only += c;
  struct Case {
    const char* what;
    std::string text;
  };
  // Cutting three characters from the end takes CR, LF and the last checksum digit, leaving seven
  // of eight.
  const Case cases[] = {
      {"empty", ""},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"last line cut", good.substr(0, good.size() - 3)},
      {"one byte changed", flipped},
      {"an unknown line, sealed", Sealed(unknown)},
      {"an empty path, sealed", Sealed(body + "File \r\n")},
      {"no first line, sealed", Sealed(body.substr(body.find("\r\n") + 2))},
      {"something after the end", good + "File C:\\x\r\n"},
      {"LF line ends", lf_only},
  };
  for (const Case& c : cases) EXPECT_FALSE(install::ParseRecord(c.text)) << c.what;
}

TEST(Record, MergeKeepsTheNewerItemsFirstAndEachPathOnce) {
  install::Record now;
  now.files = {"C:\\Games\\Glimmerfold\\Glimfold.exe"};
  now.folders = {"C:\\Games\\Glimmerfold"};
  install::Record earlier = Sample();
  earlier.files.push_back("c:\\games\\GLIMMERFOLD\\glimfold.exe");  // the same file
  install::MergeRecord(now, earlier);
  // One new file and three earlier ones, less one duplicate, leave three. The duplicate keeps the
  // newer spelling, and the earlier files follow in their own order.
  EXPECT_EQ(now.files, (std::vector<std::string>{
                           "C:\\Games\\Glimmerfold\\Glimfold.exe",
                           "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Glimfold.exe",
                           "C:\\WINDOWS\\system32\\kelrun.exe"}));
  EXPECT_EQ(now.folders.size(), 3u);
  EXPECT_EQ(now.settings, Sample().settings);
}

// A folder one installation found and another made is made: the uninstaller may remove it.
TEST(Record, AFolderEitherInstallationMadeIsMadeNotFound) {
  // With true the earlier record made the folder and the new one found it; with false it is the
  // reverse. The found spelling is in lower case, so the two must match whatever their case.
  for (bool made_earlier : {true, false}) {
    SCOPED_TRACE(made_earlier);
    install::Record now, earlier;
    (made_earlier ? earlier.folders : now.folders) = {"C:\\Games\\Glimmerfold"};
    (made_earlier ? now.found : earlier.found) = {"c:\\games\\glimmerfold"};
    // Neither installation made this one, so it has to stay under found while the other entry
    // goes.
    now.found.push_back("C:\\Games");
    install::MergeRecord(now, earlier);
    EXPECT_EQ(now.folders, std::vector<std::string>{"C:\\Games\\Glimmerfold"});
    EXPECT_EQ(now.found, std::vector<std::string>{"C:\\Games"});
  }
  // A record of before the Found line reads as it did.
  const std::string old_record = Sealed(
      "Cargowrighter uninstall record 1\r\nFile C:\\x\\a.txt\r\nFolder C:\\x\r\n");
  std::optional<install::Record> read = install::ParseRecord(old_record);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->folders, std::vector<std::string>{"C:\\x"});
  // A record without a Found line gives an empty list and does not count as damaged.
  EXPECT_TRUE(read->found.empty());
}

}  // namespace

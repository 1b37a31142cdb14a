#include "install/record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "install/paths.h"
#include "payload/crc32.h"

#include "platform/fake/fake_platform.h"
#include "platform/text.h"

namespace {

constexpr char kRecordFile[] = "C:\\WINDOWS\\UninstallGlimfoldDEMO.dat";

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
  ASSERT_EQ(Sealed(body), good);
  std::string flipped = good;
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
  const Case cases[] = {
      {"empty", ""},
      {"the first line cut", good.substr(0, 10)},
      {"one byte changed", flipped},
      {"an unknown line, sealed", Sealed(unknown)},
      {"an unknown line, unsealed", unknown},
      {"an empty path, sealed", Sealed(body + "File \r\n")},
      {"no first line, sealed", Sealed(body.substr(body.find("\r\n") + 2))},
      {"a wrong seal with more after it", flipped + "File C:\\x\r\n"},
      {"a line longer than any path", body + "File C:\\" + std::string(5000, 'a') + "\r\n"},
      {"LF line ends", lf_only},
  };
  for (const Case& c : cases) EXPECT_FALSE(install::ParseRecord(c.text)) << c.what;
}

// The record as an installation writes it ahead: items of every kind, interleaved as they are
// made, one listed twice in other letter case.
std::string Journalled(fake::FakeFileSystem& files, fake::FakeClock& clock) {
  install::Journal journal;
  journal.Open(files, clock, kRecordFile);
  const std::string d = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO";
  journal.Add(install::Item::kFolder, "C:\\Program Files\\Vantorel");
  journal.Add(install::Item::kFolder, d);
  journal.Add(install::Item::kFile, d + "\\Glimfold.exe");
  journal.Add(install::Item::kFound, "C:\\WINDOWS\\system32");
  journal.Add(install::Item::kFile, "C:\\WINDOWS\\system32\\kelrun.exe");
  EXPECT_FALSE(journal.Add(install::Item::kFile, "c:\\program files\\vantorel\\glimmerfold demo\\GLIMFOLD.EXE"));
  EXPECT_FALSE(journal.Add(install::Item::kFound, d)) << "made, not found";
  journal.Add(install::Item::kShortcut, "C:\\Profile\\Desktop\\Vantorel Glimmerfold DEMO.lnk");
  journal.Add(install::Item::kSettings, "C:\\WINDOWS\\GlimfoldDEMO.ini");
  journal.Seal(files, kRecordFile);
  return *files.ReadFile(kRecordFile);
}

// Whatever ends the installation, the record names what was made before the end: every cut of
// the journal, at any byte, reads as the items whose lines are whole before it (with a power
// cut's zeros after it too), and only the whole one is sealed.
TEST(Record, AJournalCutAnywhereReadsAsTheItemsBeforeTheCut) {
  fake::FakeFileSystem files;
  fake::FakeClock clock;
  files.MakeFolders("C:\\WINDOWS");
  const std::string text = Journalled(files, clock);
  const size_t first_line = text.find("\r\n") + 2;
  ASSERT_EQ(text.substr(0, first_line), "Cargowrighter uninstall record 1\r\n");
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string kept = text.substr(0, cut);
    // The items whose lines are whole, in the order written.
    std::vector<std::string> lines;
    for (size_t at = first_line, eol; (eol = kept.find("\r\n", at)) != std::string::npos; at = eol + 2)
      lines.push_back(kept.substr(at, eol - at));
    for (const std::string& tail : {std::string(), std::string(300, '\0')}) {
      std::optional<install::Record> read = install::ParseRecord(kept + tail);
      if (cut < first_line) {
        EXPECT_FALSE(read) << "no first line: damaged";
        continue;
      }
      ASSERT_TRUE(read);
      std::vector<std::string> items;
      for (const std::string& line : lines)
        if (line.rfind("End ", 0) != 0) items.push_back(line);
      size_t n = 0;
      for (const auto& [word, list] : {std::pair{"Shortcut ", &read->shortcuts}, std::pair{"File ", &read->files},
                                       std::pair{"Folder ", &read->folders}, std::pair{"Found ", &read->found},
                                       std::pair{"Settings ", &read->settings}}) {
        std::vector<std::string> expected;
        for (const std::string& item : items)
          if (item.rfind(word, 0) == 0) expected.push_back(item.substr(std::strlen(word)));
        EXPECT_EQ(*list, expected) << word;
        n += list->size();
      }
      EXPECT_EQ(n, items.size());
    }
    // The reader tells a sealed record by its End line last.
    install::Record back;
    install::RecordEnd end;
    files.WriteFile("C:\\WINDOWS\\cut.dat", kept);
    if (cut >= first_line) {
      ASSERT_EQ(install::ReadRecord(files, "C:\\WINDOWS\\cut.dat", back, &end), install::RecordState::kRead);
      EXPECT_EQ(end.sealed, cut == text.size());
      EXPECT_EQ(end.kept, kept.rfind("\r\n") + 2);
    }
  }
  std::optional<install::Record> whole = install::ParseRecord(text);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->files.size(), 2u);
  EXPECT_EQ(whole->found, std::vector<std::string>{"C:\\WINDOWS\\system32"});
}

// An installation over an earlier one goes on after the earlier record's last whole line, sealed
// or not, a record written whole before included; a damaged one is replaced.
TEST(Record, AnInstallationOverAnEarlierOneAppendsAfterItsLastWholeLine) {
  const std::string sealed = install::FormatRecord(Sample());
  const std::string unsealed = sealed.substr(0, sealed.find("End "));
  std::string damaged = sealed;
  damaged[damaged.size() - 4] ^= 1;
  struct Case {
    const char* what;
    std::string earlier;
    bool kept;
  };
  const Case cases[] = {
      {"sealed", sealed, true},
      {"unsealed", unsealed, true},
      {"unsealed, its last line cut", unsealed + "File C:\\Program Fi", true},
      {"unsealed, zeros after it", unsealed + std::string(700, '\0'), true},
      {"damaged", damaged, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::FakeFileSystem files;
    fake::FakeClock clock;
    files.WriteFile(kRecordFile, c.earlier);
    install::Journal journal;
    journal.Open(files, clock, kRecordFile);
    EXPECT_EQ(journal.Add(install::Item::kFile, "c:\\windows\\SYSTEM32\\kelrun.exe"), !c.kept)
        << "the earlier one's, when kept";
    journal.Add(install::Item::kFile, "C:\\Games\\Glimmerfold\\Glimfold.exe");
    EXPECT_EQ(journal.Add(install::Item::kFound, "C:\\Program Files\\Vantorel"), !c.kept)
        << "made earlier, when kept";
    journal.Seal(files, kRecordFile);
    const std::string text = *files.ReadFile(kRecordFile);
    if (c.kept) {
      const std::string earlier = c.earlier.substr(0, c.earlier.rfind("\r\n") + 2);
      EXPECT_EQ(text.substr(0, earlier.size()), earlier) << "not rewritten";
      EXPECT_EQ(text.substr(earlier.size()), Sealed(text.substr(0, text.find("End ", earlier.size()))).substr(earlier.size()));
    }
    install::Record back;
    install::RecordEnd end;
    ASSERT_EQ(install::ReadRecord(files, kRecordFile, back, &end), install::RecordState::kRead);
    EXPECT_TRUE(end.sealed);
    std::vector<std::string> expected_files = Sample().files;
    if (!c.kept) expected_files = {"c:\\windows\\SYSTEM32\\kelrun.exe"};
    expected_files.push_back("C:\\Games\\Glimmerfold\\Glimfold.exe");
    EXPECT_EQ(back.files, expected_files);
    EXPECT_EQ(back.folders, c.kept ? Sample().folders : std::vector<std::string>{});
    EXPECT_EQ(back.found, c.kept ? Sample().found
                                 : std::vector<std::string>{"C:\\Program Files\\Vantorel"});
  }
}

// Each line reaches the system as it is written (a killed process loses none), the disk about
// once a second (not for every item: 60,000 of them must stay fast) and at the seal.
TEST(Record, TheJournalWritesThroughAndFlushesAboutOnceASecond) {
  fake::FakeFileSystem files;
  fake::FakeClock clock;
  clock.step = 0;
  files.MakeFolders("C:\\WINDOWS");
  install::Journal journal;
  journal.Open(files, clock, kRecordFile);
  EXPECT_EQ(files.flushes, 1) << "the first line, before anything is made";
  for (int i = 0; i < 3000; ++i) {
    const std::string path = "C:\\Games\\f" + std::to_string(i) + ".dat";
    journal.Add(install::Item::kFile, path);
    EXPECT_NE(files.ReadFile(kRecordFile)->find(path + "\r\n"), std::string::npos) << "written through";
    clock.Advance(2);  // 3000 items in 6 s
    if (i % 7 == 0) journal.FlushIfDue();
  }
  EXPECT_GE(files.flushes, 1 + 5);
  EXPECT_LE(files.flushes, 1 + 7);
  // Nothing more for a while: the next check flushes what is left.
  const int before = files.flushes;
  clock.Advance(1000);
  journal.FlushIfDue();
  journal.FlushIfDue();
  EXPECT_EQ(files.flushes, before + 1);
  journal.Seal(files, kRecordFile);
  EXPECT_EQ(files.flushes, before + 2);
  EXPECT_EQ(files.open_files, 0);
}

// A disk that fills on the way: what is on disk stays a record (unsealed, whole lines only); at
// the end the lines that waited follow it when there is room again, and when there is none the
// record is left as it stands rather than written anew over it.
TEST(Record, AWriteThatFailsOnTheWayLosesNothingOnDisk) {
  for (bool room_again : {true, false}) {
    SCOPED_TRACE(room_again ? "room again at the end" : "the disk stays full");
    fake::FakeFileSystem files;
    fake::FakeClock clock;
    files.MakeFolders("C:\\WINDOWS");
    install::Journal journal;
    journal.Open(files, clock, kRecordFile);
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) paths.push_back("C:\\Games\\f" + std::to_string(i) + ".dat");
    for (int i = 0; i < 10; ++i) journal.Add(install::Item::kFile, paths[size_t(i)]);
    files.write_fails_at[kRecordFile] = files.ReadFile(kRecordFile)->size() + 30;
    for (int i = 10; i < 40; ++i) journal.Add(install::Item::kFile, paths[size_t(i)]);
    install::Record back;
    ASSERT_EQ(install::ReadRecord(files, kRecordFile, back), install::RecordState::kRead);
    EXPECT_EQ(back.files, std::vector<std::string>(paths.begin(), paths.begin() + 11))
        << "the line that fit, and not the one cut";
    if (room_again) {
      files.write_fails_at.clear();
      journal.Seal(files, kRecordFile);
    } else {
      EXPECT_THROW(journal.Seal(files, kRecordFile), cw::IoError);
    }
    install::RecordEnd end;
    ASSERT_EQ(install::ReadRecord(files, kRecordFile, back, &end), install::RecordState::kRead);
    EXPECT_EQ(end.sealed, room_again);
    EXPECT_EQ(back.files.size(), room_again ? 40u : 11u);
    EXPECT_EQ(files.open_files, 0);
  }
}

// A product of a million files: its record is read in blocks of a bounded size (never whole),
// and its CRC-32 still covers it all.
TEST(Record, AMillionLinesAreReadLineByLine) {
  fake::FakeFileSystem files;
  constexpr int kLines = 1000000;
  std::string text = "Cargowrighter uninstall record 1\r\n";
  text.reserve(size_t{60} << 20);
  for (int i = 0; i < kLines; ++i) {
    text += "File C:\\Games\\Glimmerfold\\Data\\";
    text += std::to_string(i / 1000);
    text += "\\asset";
    text += std::to_string(i);
    text += ".pak\r\n";
  }
  text = Sealed(text);
  files.WriteFile(kRecordFile, text);
  install::Record back;
  install::RecordEnd end;
  ASSERT_EQ(install::ReadRecord(files, kRecordFile, back, &end), install::RecordState::kRead);
  EXPECT_TRUE(end.sealed);
  ASSERT_EQ(back.files.size(), size_t(kLines));
  EXPECT_EQ(back.files[999999], "C:\\Games\\Glimmerfold\\Data\\999\\asset999999.pak");
  EXPECT_GT(end.kept, uint64_t{40} << 20);
  for (const auto& read : files.reads) EXPECT_LE(read.asked, size_t{64} << 10);
  // One byte changed anywhere in it: damaged as a whole.
  text[text.size() / 2] ^= 0x01;
  files.WriteFile(kRecordFile, text);
  EXPECT_EQ(install::ReadRecord(files, kRecordFile, back), install::RecordState::kDamaged);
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

TEST(Paths, TidySeparatorsGivesTheFormWindowsReads) {
  const struct {
    std::string path, tidy;
  } cases[] = {
      {"C:\\Apps\\Glim\\\\Glimfold.exe", "C:\\Apps\\Glim\\Glimfold.exe"},
      {"C:\\Apps\\Glim\\", "C:\\Apps\\Glim"},
      {"C:\\Apps\\\\\\Glim\\\\", "C:\\Apps\\Glim"},
      {"C:\\", "C:\\"},
      {"C:\\\\", "C:\\"},
      {"\\\\srv\\share\\Glim\\\\a.exe", "\\\\srv\\share\\Glim\\a.exe"},
      {"\\\\srv\\share\\", "\\\\srv\\share"},
      {"C:\\Apps\\Glim", "C:\\Apps\\Glim"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(install::TidySeparators(c.path), c.tidy) << c.path;
}

/*
 * Checks how manifest text becomes a list of entries, each with a stored path in Windows-1252, a
 * source path and the line it came from. Parse gives the parser a fixed manifest name, which the
 * expected messages begin with, and ExpectRefused wants a PackError holding a given piece of text.
 * Lines naming a single file are tested on text alone; lines naming a folder need real files,
 * which TempFolder makes and removes again.
 */
#include "tools/pack/manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/unit/pack/utf8.h"
#include "tests/unit/payload/stored_path_cases.h"
#include "tools/pack/cp1252.h"

namespace {

namespace fs = std::filesystem;

struct TempFolder {
  TempFolder() {
    // mkdtemp writes the unique name over the X's, so it needs a writable array, not a pointer to
    // a literal.
    char name[] = "/tmp/cw-manifest-XXXXXX";
    path = mkdtemp(name);
  }
  // remove_all deletes a symbolic link itself, not what it leads to.
  ~TempFolder() { fs::remove_all(path); }
  void Write(const std::string& relative, const std::string& content) {
    fs::create_directories(fs::path(path + "/" + relative).parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before a parse looks for it.
    std::ofstream(path + "/" + relative, std::ios::binary) << content;
  }
  std::string path;
};

// The default folder need not exist: a single file's source is joined to it without being looked
// for. A folder line does need a real folder, as its files have to be listed.
std::vector<pack::ManifestEntry> Parse(const std::string& text, const std::string& folder = "/m") {
  return pack::ParseManifest(text, folder, "m.txt");
}

// Parsing `text` fails with an error holding `message`.
void ExpectRefused(const std::string& text, const std::string& message,
                   const std::string& folder = "/m") {
  // Any other exception passes through and fails the test, so a refusal has to be a PackError.
  try {
    Parse(text, folder);
    ADD_FAILURE() << "accepted: " << text;
  } catch (const pack::PackError& e) {
    EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
  }
}

TEST(Manifest, LinesCommentsAndSources) {
  auto e = Parse(
      "\xEF\xBB\xBF# first line is a comment after the byte-order mark\r\n"
      "C:\\A\\one.exe\tone.exe\r\n"
      "\n"
      "   \t  \n"
      "C:\\A\\two.dat\t/abs/two.dat\n" +
      std::string(Utf8(u8"C:\\A\\D\u00c9MO \u2013 trois.txt\tsub dir/trois.txt")));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].stored_path, "C:\\A\\one.exe");
  EXPECT_EQ(e[0].source, "/m/one.exe");
  EXPECT_EQ(e[0].line, 2);
  EXPECT_EQ(e[1].source, "/abs/two.dat");
  EXPECT_EQ(e[1].line, 5);
  EXPECT_EQ(e[2].stored_path, "C:\\A\\D\xC9MO \x96 trois.txt");
  EXPECT_EQ(e[2].source, "/m/sub dir/trois.txt");
  EXPECT_EQ(e[2].line, 6);
  // 3 + 256 = 259 bytes is still accepted; the next test has 260 refused.
  EXPECT_EQ(Parse("C:\\" + std::string(256, 'p') + "\tx")[0].stored_path.size(), 259u);
}

TEST(Manifest, RefusalsNameTheLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\a\tb\nno tab here\n", "m.txt:2: expected"},
      {"C:\\a\tb\tc\n", "m.txt:1: more than one TAB"},
      {"# x\n\tsource\n", "m.txt:2: empty stored path"},
      {"C:\\a\t\n", "m.txt:1: empty source"},
      {std::string(260, 'p') + "\tx\n", "m.txt:1: stored path is 260 bytes"},
      {std::string(200, 'p') + Utf8(u8"\u00e9\u00e9\u00e9") + std::string(57, 'q') + "\tx\n",
       "m.txt:1: stored path is 260 bytes"},  // 266 bytes of UTF-8, 260 of Windows-1252
      {Utf8(u8"C:\\\u4e2d.txt\tx\n"), "U+4E2D"},
      {"C:\\\xE9.txt\tx\n", "invalid UTF-8"},
      {"C:\\f\t/no/such/folder/\n", "m.txt:1: source folder"},
  };
  for (const auto& [text, message] : cases) ExpectRefused(text, message);
}

// The packer refuses exactly the stored paths the installer would not install, naming the line
// and never echoing a control character.
TEST(Manifest, StoredPathRule) {
  for (const storedpathcases::Case& c : storedpathcases::Cases()) {
    const std::string text = "# product\n" + pack::Cp1252ToUtf8(c.path) + "\tsource.bin\n";
    SCOPED_TRACE(pack::EscapedCp1252(c.path));
    if (c.fault == payload::PathFault::kNone) {
      EXPECT_EQ(Parse(text).at(0).stored_path, c.path);
      continue;
    }
    try {
      Parse(text);
      ADD_FAILURE() << "accepted";
    } catch (const pack::PackError& e) {
      const std::string message = e.what();
      // rfind from position 0 can match at the start alone, so the message has to begin with the
      // line, not just hold it.
      EXPECT_EQ(message.rfind("m.txt:2: ", 0), 0u) << message;
      // Where char is signed, bytes from 0x80 up would be negative and fail this comparison
      // without the cast.
      for (char ch : message) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << message;
    }
  }
  // A folder line's files are checked whole; the folder may be a drive's root.
  TempFolder box;
  box.Write("root/ok.txt", "fine");
  box.Write("devices/CON.txt", "device");
  // The root already ends in a backslash, so no second one may be put before ok.txt.
  EXPECT_EQ(Parse("C:\\\troot/\n", box.path).at(0).stored_path, "C:\\ok.txt");
  ExpectRefused("# c\nC:\\P\tdevices/\n", "m.txt:2 (CON.txt): ", box.path);
}

TEST(Manifest, DuplicatesAndEmptiness) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\A\\x.txt\ta\nC:\\B\\x.txt\tb\nC:\\A\\x.txt\tc\n",
       "m.txt:3: stored path \"C:\\A\\x.txt\" is stored already by line 1"},
      {Utf8(u8"C:\\Donn\u00e9es\\x.txt\ta\n# c\nc:\\DONN\u00c9ES\\X.TXT\tb\n"),
       Utf8(u8"m.txt:3: stored path \"c:\\DONN\u00c9ES\\X.TXT\" is stored already by line 1 "
            u8"(letter case aside)")},
      {"", "m.txt: no entries"},
      {"# only a comment\n\n", "m.txt: no entries"},
      {"C:\\a\\x\x01y\tb\n", "\\x01"},  // escaped in the message
  };
  for (const auto& [text, message] : cases) ExpectRefused(text, message);
  EXPECT_EQ(Parse("C:\\A\\x.txt\ta\nC:\\A\\x.txt.bak\tb\nD:\\A\\x.txt\tc\n").size(), 3u);
}

TEST(Manifest, FolderLineTakesEveryFileInByteOrder) {
  TempFolder t;
  t.Write("prod/b.txt", "b");
  t.Write("prod/a/z.txt", "z");
  t.Write("prod/a/Y.txt", "Y");
  t.Write(Utf8(u8"prod/\u00e9t\u00e9.txt"), "e");
  // A folder without files yields no entry, so one plain line and four files taken twice make 1 +
  // 4 + 4 = 9.
  fs::create_directories(t.path + "/prod/empty");
  auto e = Parse("C:\\first\tone\nC:\\P\\Glimmerfold\tprod/\nC:\\D\\\t" + t.path + "/prod/\n",
                 t.path);
  ASSERT_EQ(e.size(), 9u);
  // Byte order puts Y (0x59) before z (0x7A), and the accented name after the ASCII ones.
  EXPECT_EQ(e[1].stored_path, "C:\\P\\Glimmerfold\\a\\Y.txt");
  EXPECT_EQ(e[1].source, t.path + "/prod/a/Y.txt");
  EXPECT_EQ(e[2].stored_path, "C:\\P\\Glimmerfold\\a\\z.txt");
  EXPECT_EQ(e[3].stored_path, "C:\\P\\Glimmerfold\\b.txt");
  EXPECT_EQ(e[4].stored_path, "C:\\P\\Glimmerfold\\\xE9t\xE9.txt");
  // Files taken from a folder line carry that line's number, so a message about one can point into
  // the manifest.
  EXPECT_EQ(e[4].line, 2);
  EXPECT_EQ(e[5].stored_path, "C:\\D\\a\\Y.txt");  // a stored folder ending in "\"
  EXPECT_EQ(e[8].line, 3);

  // Links inside are followed, to folders as to files, and named by where they are, never by
  // where they lead: inside the folder (a second name for a file) or outside it.
  t.Write("linked/z.txt", "z");
  t.Write("elsewhere/deep/o.txt", "o");
  // A relative target is resolved from the link's own folder, so this leads to linked/z.txt, which
  // is then taken under both names.
  fs::create_symlink("z.txt", t.path + "/linked/alias.txt");
  fs::create_symlink("../elsewhere/deep/o.txt", t.path + "/linked/out.txt");
  fs::create_symlink("../elsewhere", t.path + "/linked/a");
  fs::create_symlink(t.path + "/prod/a", t.path + "/linked/y");
  e = Parse("C:\\L\tlinked/\n", t.path);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& entry : e) got.emplace_back(entry.stored_path, entry.source);
  const std::string linked = t.path + "/linked/";
  // What is reached through a link sorts under the link's name: a\deep\o.txt comes before
  // alias.txt, and the files of y between out.txt and z.txt.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"C:\\L\\a\\deep\\o.txt", linked + "a/deep/o.txt"},
                     {"C:\\L\\alias.txt", linked + "alias.txt"},
                     {"C:\\L\\out.txt", linked + "out.txt"},
                     {"C:\\L\\y\\Y.txt", linked + "y/Y.txt"},
                     {"C:\\L\\y\\z.txt", linked + "y/z.txt"},
                     {"C:\\L\\z.txt", linked + "z.txt"}}));
}

}  // namespace

/*
 * Holds the fake file system to the behaviour that tests using it count on. Windows paths land in
 * a directory of the host that lives as long as the object, so each test builds its own. Faults
 * are set through public members such as read_fails_at, uncreatable_folders or undeletable, and
 * what was done is read back from open_files, ReadsOf and removed. Later assertions build on files
 * and faults left by earlier ones, so the order of steps within a test matters.
 */
#include "platform/fake/fake_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FakeFileSystem, MapsWindowsPathsUnderItsRootAndRemovesIt) {
  // Kept outside the block, because the path is still needed after the destructor has run to see
  // that the directory is gone.
  std::string root;
  {
    fake::FakeFileSystem files;
    root = files.root();
    EXPECT_EQ(files.UnixPath("C:\\Program Files\\a.txt"), root + "/C/Program Files/a.txt");
    // Either slash separates, a doubled one counts once, one at the end is dropped and the drive
    // letter goes to upper case.
    EXPECT_EQ(files.UnixPath("c:/x//y\\"), root + "/C/x/y");
    EXPECT_EQ(files.UnixPath("D:"), root + "/D");
    EXPECT_THROW(files.UnixPath("relative\\a"), cw::IoError);
    // Climbing is refused with an error instead of being resolved, so such a path cannot lead a
    // test to host files outside the root.
    EXPECT_THROW(files.UnixPath("C:\\..\\..\\etc"), cw::IoError);
    EXPECT_TRUE(files.FolderExists("C:\\"));
    EXPECT_FALSE(files.FolderExists("D:\\"));
    // WriteFile makes the missing parents itself, which Create, as the next test shows, does not.
    files.WriteFile("C:\\deep\\er\\f", "x");
    EXPECT_TRUE(std::filesystem::exists(root + "/C/deep/er/f"));
  }
  EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(FakeFileSystem, FilesFoldersAndFaults) {
  fake::FakeFileSystem files;
  EXPECT_THROW(files.Create("C:\\no\\f"), cw::IoError);  // folders are never made for a file
  EXPECT_FALSE(files.CreateFolder("C:\\a\\b"));           // parent missing
  EXPECT_TRUE(files.CreateFolder("C:\\a"));
  EXPECT_FALSE(files.CreateFolder("C:\\a"));              // exists
  files.uncreatable_folders.insert("C:\\a\\b");
  EXPECT_FALSE(files.CreateFolder("C:\\a\\b"));
  EXPECT_FALSE(files.FolderExists("C:\\a\\b"));

  {
    // The block bounds the handle's life: open_files falls back to 0 when the returned object is
    // destroyed.
    auto f = files.Create("C:\\a\\f");
    f->Write("0123456789", 10);
    EXPECT_EQ(files.open_files, 1);
  }
  EXPECT_EQ(files.open_files, 0);
  EXPECT_EQ(files.ReadFile("C:\\a\\f"), "0123456789");

  // The number is a byte offset. Reading 4 bytes from 0 passes; 4 more would cover 4 to 7 and
  // throw; after Seek(2) the bytes 2 to 5 stay just below it.
  files.read_fails_at["C:\\a\\f"] = 6;
  auto r = files.OpenRead("C:\\a\\f");
  char buffer[16];
  EXPECT_EQ(r->Read(buffer, 4), 4u);               // bytes 0-3
  EXPECT_THROW(r->Read(buffer, 4), cw::IoError);   // would deliver byte 6
  EXPECT_THROW(r->Seek(uint64_t{1} << 31), cw::IoError);
  r->Seek(2);
  EXPECT_EQ(r->Size(), 10u);
  EXPECT_EQ(r->Read(buffer, 4), 4u);
  r.reset();
  // Each pair is bytes asked for and bytes delivered, so the failed read stays in the log as 4 and
  // 0. Seeks leave no entry.
  EXPECT_EQ(files.ReadsOf("C:\\a\\f"),
            (std::vector<std::pair<size_t, size_t>>{{4, 4}, {4, 0}, {4, 4}}));

  // A failing write keeps what lies before the offset: of six bytes the first three reach the
  // file.
  files.write_fails_at["C:\\a\\g"] = 3;
  auto w = files.Create("C:\\a\\g");
  EXPECT_THROW(w->Write("abcdef", 6), cw::IoError);
  w.reset();
  EXPECT_EQ(files.ReadFile("C:\\a\\g"), "abc");

  files.disk_space.reset();
  EXPECT_FALSE(files.GetDiskSpace("C:\\"));
  files.disk_space = platform::DiskSpace{1, 2, 3};
  EXPECT_EQ(files.GetDiskSpace("C:\\a")->total, 2u);
  EXPECT_FALSE(files.GetDiskSpace("Q:\\"));  // no such drive
}

}  // namespace

namespace {

// Two names for one folder, as the uninstaller meets them: a second drive letter onto a folder
// and a link. An item opened as itself tells what it is and where it really lies; removing a
// link removes the link only.
TEST(FakeFileSystem, ItemsKnowWhatTheyAreWhateverNameReachesThem) {
  fake::FakeFileSystem files;
  files.WriteFile("C:\\WINDOWS\\win.ini", "x");
  files.MapDrive('Z', "C:\\");
  files.MapDrive('S', "C:\\WINDOWS");
  files.MakeLink("C:\\Apps\\lnk", "C:\\WINDOWS");

  auto item = files.OpenItem("C:\\WINDOWS\\win.ini");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->kind, platform::PathKind::kFile);
  EXPECT_FALSE(item->link);
  EXPECT_EQ(item->final_path, "C:\\WINDOWS\\win.ini");
  for (const char* alias : {"Z:\\WINDOWS\\win.ini", "S:\\win.ini", "C:\\Apps\\lnk\\win.ini"}) {
    SCOPED_TRACE(alias);
    auto other = files.OpenItem(alias);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->final_path, "C:\\WINDOWS\\win.ini");
    EXPECT_TRUE(files.IdentityOf(alias) == files.IdentityOf("C:\\WINDOWS\\win.ini"));
  }
  EXPECT_FALSE(files.IdentityOf("C:\\WINDOWS\\win.ini") == files.IdentityOf("C:\\WINDOWS"));
  // A folder's identity is its own by every name; a file's is read by IdentityOf alone.
  EXPECT_TRUE(files.OpenItem("S:\\")->identity == *files.IdentityOf("C:\\WINDOWS"));
  EXPECT_TRUE(files.OpenItem("Z:\\WINDOWS")->identity == files.OpenItem("C:\\WINDOWS")->identity);
  EXPECT_TRUE(item->identity == platform::ItemIdentity{});
  EXPECT_EQ(files.OpenItem("C:\\")->final_path, "C:\\");
  EXPECT_EQ(files.OpenItem("Z:\\")->final_path, "C:\\");
  EXPECT_EQ(files.OpenItem("C:\\missing"), nullptr);
  EXPECT_EQ(files.IdentityOf("C:\\missing"), std::nullopt);

  // A link named as the last part is opened as itself; the loop above went through the same link
  // to a file below it and got the target's path.
  auto link = files.OpenItem("C:\\Apps\\lnk");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->link);
  EXPECT_EQ(link->kind, platform::PathKind::kFolder);
  EXPECT_EQ(link->final_path, "C:\\Apps\\lnk");
  EXPECT_FALSE(link->identity == *files.IdentityOf("C:\\WINDOWS")) << "the link's own";
  EXPECT_TRUE(link->Remove());
  EXPECT_FALSE(files.FolderExists("C:\\Apps\\lnk"));
  EXPECT_TRUE(files.FileExists("C:\\WINDOWS\\win.ini")) << "what it led to stays";

  files.undeletable.insert("C:\\WINDOWS\\win.ini");
  EXPECT_FALSE(files.OpenItem("C:\\WINDOWS\\win.ini")->Remove());
  files.undeletable.clear();
  files.MakeFolders("C:\\Apps\\full\\sub");
  EXPECT_FALSE(files.OpenItem("C:\\Apps\\full")->Remove()) << "not empty";
  EXPECT_TRUE(files.OpenItem("C:\\Apps\\full\\sub")->Remove());
  EXPECT_TRUE(files.OpenItem("C:\\WINDOWS\\win.ini")->Remove());
  // Successful removals only, in order: the refused tries on win.ini and on the full folder are
  // absent.
  EXPECT_EQ(files.removed,
            (std::vector<std::string>{"C:\\Apps\\lnk", "C:\\Apps\\full\\sub", "C:\\WINDOWS\\win.ini"}));
}

}  // namespace

// Items opened as themselves: what the system says they are whatever name reaches them, and
// their removal through the handle they were judged on.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/text1252.h"
#include "tests/win32/platform/test_support.h"

namespace {

using cwtest::WriteBytes;
using platform::PathKind;

// GoogleTest builds a new fixture for each test, so no test sees files another one made. The items
// are locals of the test bodies and end before folder_ does, which means no item still holds a
// handle when the folder object is destroyed.
class Win32ItemTest : public ::testing::Test {
 protected:
  cwtest::ScratchFolder folder_;
  platform::Win32FileSystem files_;
};

// The name Wine's drive Z: (the host's root) gives a path of drive C:, or "" when not under Wine.
std::string OnDriveZ(const std::string& path) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr || prefix[0] != '/' || path.compare(0, 3, "C:\\") != 0) return "";
  std::string z = std::string("Z:") + prefix + "/drive_c";
  for (char& c : z) c = c == '/' ? '\\' : c;
  return z + path.substr(2);
}

TEST_F(Win32ItemTest, AFileIsTheSameItemByEveryNameThatReachesIt) {
  const std::string path = folder_ / "Glimmerfold manual.pdf";
  WriteBytes(path, "manual");
  auto item = files_.OpenItem(path);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->kind, PathKind::kFile);
  EXPECT_FALSE(item->link);
  EXPECT_TRUE(cwtest::SameTextIgnoringCase(item->final_path, path)) << item->final_path;
  const auto identity = files_.IdentityOf(path);
  // Two empty optionals compare equal, so this has to hold before the equalities with identity
  // below can prove anything.
  ASSERT_TRUE(identity.has_value());
  EXPECT_FALSE(identity == files_.IdentityOf(folder_.path()));
  auto folder = files_.OpenItem(folder_.path());
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(folder->identity == files_.IdentityOf(folder_.path())) << "a folder's own";

  // Its short alias, where the system has one, is the same file at its long name.
  char alias[MAX_PATH] = {};
  const DWORD size = GetShortPathNameA(path.c_str(), alias, MAX_PATH);
  // GetShortPathNameA returns 0 on failure and the size it needs when the buffer is too small; in
  // both cases alias holds no usable name. Where the volume keeps no short names the alias equals
  // the path, and there is nothing more to test.
  if (size > 0 && size < MAX_PATH && !cwtest::SameTextIgnoringCase(alias, path)) {
    auto by_alias = files_.OpenItem(alias);
    ASSERT_NE(by_alias, nullptr) << alias;
    EXPECT_TRUE(files_.IdentityOf(alias) == identity) << alias;
    EXPECT_TRUE(cwtest::SameTextIgnoringCase(by_alias->final_path, path)) << by_alias->final_path;
  }

  const std::string z = OnDriveZ(path);
  // The skip returns from the test here, but the expectations above have already run and their
  // failures still count.
  if (z.empty()) GTEST_SKIP() << "no second drive for this disk (not under Wine)";
  auto by_z = files_.OpenItem(z);
  ASSERT_NE(by_z, nullptr) << z;
  EXPECT_TRUE(files_.IdentityOf(z) == identity) << z;
  EXPECT_TRUE(files_.OpenItem(OnDriveZ(folder_.path()))->identity == folder->identity);
  EXPECT_TRUE(cwtest::SameTextIgnoringCase(by_z->final_path, path)) << by_z->final_path;
  EXPECT_TRUE(files_.IdentityOf(OnDriveZ(folder_.path())) == files_.IdentityOf(folder_.path()));
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  EXPECT_TRUE(files_.IdentityOf(OnDriveZ(windows)) == files_.IdentityOf(windows)) << windows;
  // Guards against an identity so coarse that any folder reached through Z: would match any other.
  EXPECT_FALSE(files_.IdentityOf(OnDriveZ(windows)) == files_.IdentityOf(folder_.path()));
}

TEST_F(Win32ItemTest, RootsMissingItemsAndFolders) {
  auto root = files_.OpenItem("C:\\");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->kind, PathKind::kFolder);
  // A root keeps its backslash, because "C:" alone means the current directory of that drive.
  EXPECT_EQ(root->final_path, "C:\\");
  EXPECT_EQ(files_.OpenItem(folder_ / "missing"), nullptr);
  EXPECT_FALSE(files_.IdentityOf(folder_ / "missing").has_value());

  const std::string sub = folder_ / "Iso";
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  WriteBytes(sub + "\\x.bmp", "picture");
  {
    // The item lives only in this block, so its handle is closed before the folder is emptied and
    // opened a second time.
    auto item = files_.OpenItem(sub);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, PathKind::kFolder);
    EXPECT_FALSE(item->Remove()) << "a folder that holds a file stays";
  }
  EXPECT_TRUE(cwtest::FileExists(sub + "\\x.bmp"));
  ASSERT_TRUE(DeleteFileA((sub + "\\x.bmp").c_str()));
  // A deleted item can keep its name until its last handle closes. The temporary item ends with
  // this statement, before the next one looks for the folder.
  EXPECT_TRUE(files_.OpenItem(sub)->Remove());
  EXPECT_EQ(GetFileAttributesA(sub.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Held open by a program that does not share deletion, an item can still be looked at, and
// stays; read-only and hidden, it goes.
TEST_F(Win32ItemTest, AnItemInUseIsLookedAtButStays) {
  const std::string path = folder_ / "guide-en.pdf";
  WriteBytes(path, "manual");
  const auto identity = files_.IdentityOf(path);
  // Sharing only reads makes any open that asks for the right to delete fail. OpenItem must
  // therefore still yield an item without that right, and Remove must report false.
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  {
    auto item = files_.OpenItem(path);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(files_.IdentityOf(path) == identity);
    EXPECT_TRUE(cwtest::SameTextIgnoringCase(item->final_path, path));
    EXPECT_FALSE(item->Remove());
  }
  CloseHandle(reader);
  // Checked once the reader is gone, since a deletion left pending by the refused Remove would
  // take effect at that point.
  EXPECT_TRUE(cwtest::FileExists(path));
  // DeleteFile refuses a read-only file, so Remove has to cope with the attribute itself.
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(files_.OpenItem(path)->Remove());
  EXPECT_FALSE(cwtest::FileExists(path));
}

// The removal is the item judged, not what its name holds by then: a file put in its place
// after the check stays.
TEST_F(Win32ItemTest, RemovalGoesThroughTheHandleNotTheName) {
  const std::string path = folder_ / "Glimfold.exe", moved = folder_ / "moved.exe";
  WriteBytes(path, "judged");
  auto item = files_.OpenItem(path);
  ASSERT_NE(item, nullptr);
  // Renaming needs delete access to the file, so this succeeds only if the item's open handle
  // shares deletion.
  ASSERT_TRUE(MoveFileA(path.c_str(), moved.c_str()));
  WriteBytes(path, "swapped in");
  EXPECT_TRUE(item->Remove());
  // Closes the handle first, so that a deletion waiting for it is complete before the names are
  // checked.
  item.reset();
  ASSERT_TRUE(cwtest::FileExists(path)) << "the file swapped in went";
  EXPECT_EQ(cwtest::ReadBytes(path), "swapped in");
  if (cwtest::FileExists(moved)) {
    DeleteFileA(moved.c_str());
    GTEST_SKIP() << "this system keeps a file renamed after it was opened for deletion (Wine 8)";
  }
}

// A link (a junction, or a symbolic link where the system makes one) is an item of its own: not
// followed, removed as a link, what it leads to untouched.
TEST_F(Win32ItemTest, ALinkIsNotFollowedAndGoesAsALink) {
  const std::string target = folder_ / "target", link = folder_ / "junction";
  ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
  WriteBytes(target + "\\kept.txt", "the user's");
  ASSERT_TRUE(CreateDirectoryA(link.c_str(), nullptr));
  bool made = false;
  {
    // A junction is made from an existing empty directory. Backup semantics are needed to open a
    // directory at all, and the reparse flag opens the directory itself rather than anything it
    // leads to.
    HANDLE h = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      const std::wstring to = L"\\??\\" + platform::Widen(target);
      // Laid out as the mount point form of REPARSE_DATA_BUFFER. Offsets and sizes are in bytes,
      // and the zero initialisation supplies the terminators that copy() does not write.
      struct {
        DWORD tag;
        WORD length, reserved, substitute_at, substitute_size, print_at, print_size;
        wchar_t names[MAX_PATH * 2];
      } data = {};
      data.tag = IO_REPARSE_TAG_MOUNT_POINT;
      data.substitute_size = WORD(to.size() * sizeof(wchar_t));
      // The print name is left empty, but its terminator still counts. For a 30-character target
      // name, substitute_size is 60, print_at 62 and length 8 + 62 + 2 = 72; the call then passes
      // 80 bytes, as length leaves out the 8 bytes of tag, length and reserved.
      data.print_at = WORD(data.substitute_size + sizeof(wchar_t));
      to.copy(data.names, to.size());
      data.length = WORD(8 + data.print_at + sizeof(wchar_t));
      DWORD got = 0;
      made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, &data, 8 + data.length, nullptr, 0, &got,
                             nullptr) != 0;
      CloseHandle(h);
    }
  }
  if (!made) {
    // The plain directory must go first, because a symbolic link cannot be created over an
    // existing name.
    RemoveDirectoryA(link.c_str());
    // Reading through the link as well makes sure it really leads to the target, not just that the
    // call reported success.
    made = CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != 0 &&
           cwtest::FileExists(link + "\\kept.txt");
  }
  if (!made) GTEST_SKIP() << "this system makes neither junctions nor symbolic links (Wine 8)";

  auto item = files_.OpenItem(link);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->link);
  EXPECT_EQ(item->kind, PathKind::kFolder);
  EXPECT_FALSE(item->identity == files_.IdentityOf(target)) << "the link's own";
  EXPECT_TRUE(files_.IdentityOf(link) == files_.IdentityOf(target)) << "followed";
  // Only the last part of a path is left unfollowed: a link in the middle is passed through, and
  // the final path names the file in the target folder.
  auto through = files_.OpenItem(link + "\\kept.txt");
  ASSERT_NE(through, nullptr);
  EXPECT_TRUE(cwtest::SameTextIgnoringCase(through->final_path, target + "\\kept.txt"))
      << through->final_path;
  through.reset();
  EXPECT_TRUE(item->Remove());
  item.reset();
  EXPECT_EQ(GetFileAttributesA(link.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(cwtest::ReadBytes(target + "\\kept.txt"), "the user's");
}

// A name outside the ANSI code page comes back whole in the final path and opens again by it.
TEST_F(Win32ItemTest, AFinalPathOutsideTheCodePageIsWhole) {
  // Windows-1252 has neither of these characters, so the file is created by its wide name.
  const std::wstring wide = platform::Widen(folder_.path()) + L"\\\u0416\u4e2d.txt";
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  auto item = files_.OpenItem(platform::Narrow(wide));
  ASSERT_NE(item, nullptr);
  // Narrow and Widen must undo each other here; a character replaced on the way would give a
  // different name.
  EXPECT_EQ(platform::Widen(item->final_path), wide);
  EXPECT_TRUE(files_.IdentityOf(item->final_path) == files_.IdentityOf(platform::Narrow(wide)));
  item.reset();
  auto again = files_.OpenItem(platform::Narrow(wide));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->Remove());
}

}  // namespace

/*
 * Runs platform::Win32FileSystem and the File objects it hands out against the real disk and
 * registry, mostly setting up and checking through direct Win32 calls or cwtest helpers, so that a
 * mistake in the class cannot confirm itself. A test works on a fixture of its own, with a scratch
 * folder for its files. The tests of removals and renames at the next start also change a list
 * that belongs to the whole machine. They therefore declare a PendingRemovals before they queue
 * something; its constructor saves the list and its destructor puts it back, even when an ASSERT
 * leaves the test early.
 */
#include "platform/win32/files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/win32/system_text.h"
#include "platform/win32/text1252.h"
#include "tests/win32/platform/test_support.h"

namespace {

using cwtest::ReadBytes;
using cwtest::WriteBytes;

// GoogleTest builds a new fixture for each test, so files and handles of one test do not reach the
// next.
class Win32FileSystemTest : public ::testing::Test {
 protected:
  cwtest::ScratchFolder folder_;
  platform::Win32FileSystem files_;
};

// Reads from the current position, not from the start, until Read returns 0. After an earlier read
// the caller has to Seek first.
std::string ReadAll(platform::File& file) {
  std::string bytes;
  char block[7];  // odd size: reads must resume where the last one stopped
  // Appends the count delivered, not the block size, since the last block is usually short: 20
  // bytes can come as 7, 7 and 6, and then 0 ends the loop.
  for (size_t got; (got = file.Read(block, sizeof block)) > 0;) bytes.append(block, got);
  return bytes;
}

// What the installer does with its own file: size, position near the end, read the rest.
TEST_F(Win32FileSystemTest, OpenReadGivesSizePositionAndContent) {
  std::string path = folder_ / "payload.bin";
  WriteBytes(path, "0123456789abcdefghij");
  auto file = files_.OpenRead(path);
  EXPECT_EQ(file->Size(), 20u);
  // 14 of 20 bytes leaves 6, less than one block of ReadAll, so the very first read is already a
  // short one.
  file->Seek(14);
  EXPECT_EQ(ReadAll(*file), "efghij");
  char byte;
  EXPECT_EQ(file->Read(&byte, 1), 0u) << "at the end a read delivers nothing";
  // Having met the end must not stick to the file: after a seek back, the whole content is read
  // again.
  file->Seek(0);
  EXPECT_EQ(ReadAll(*file), "0123456789abcdefghij");
}

// A position from 2 GiB on is refused with its figure written out whole, up to the largest.
TEST_F(Win32FileSystemTest, SeekFrom2GiBOnIsRefusedWithTheOffset) {
  std::string path = folder_ / "small.bin";
  WriteBytes(path, "0123");
  auto file = files_.OpenRead(path);
  // The figures are picked to expose number formatting: 4294967296 would come out as 0 if cut to
  // 32 bits, and the last two lie above the largest signed 64-bit number, so a signed conversion
  // would print them as negative.
  const struct {
    uint64_t offset;
    const char* figure;
  } cases[] = {{2147483648u, "2147483648"},
               {4294967296u, "4294967296"},
               {10000000000000000000u, "10000000000000000000"},
               {18446744073709551615u, "18446744073709551615"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.figure);
    // A try block instead of EXPECT_THROW, because the whole message is compared, with the figure
    // and the quoted path in it.
    try {
      file->Seek(c.offset);
      ADD_FAILURE() << "no refusal";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Cannot move to offset ") + c.figure +
                                           " in file \"" + path +
                                           "\". Positions from 2 GB on are not supported.");
    }
  }
  // 2^31 - 1. An exception here would fail the test, so this line also shows that the refusals
  // before it did not spoil the file.
  file->Seek(2147483647u);  // the last position taken
}

// Sharing is checked from both sides: OpenRead has to accept a writer that is already there, and
// its own handle has to let a later one in.
TEST_F(Win32FileSystemTest, OpenReadSharesWithAWriter) {
  std::string path = folder_ / "shared.bin";
  WriteBytes(path, "before");
  // Someone holds the file open for writing, letting others read and write.
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  auto file = files_.OpenRead(path);
  EXPECT_EQ(ReadAll(*file), "before");
  // And a writer may still come while we read.
  HANDLE second = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  // `file` is still open at this point, so this open succeeds only if OpenRead granted write
  // sharing.
  EXPECT_NE(second, INVALID_HANDLE_VALUE);
  if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
  CloseHandle(writer);
}

// The message has to carry both the quoted path and the system's reason, since the user sees
// neither from the exception type alone.
TEST_F(Win32FileSystemTest, OpenReadOfAMissingFileSaysWhyAndWhich) {
  std::string path = folder_ / "missing.bin";
  try {
    files_.OpenRead(path);
    FAIL() << "no error";
  } catch (const cw::IoError& error) {
    std::string text = error.what();
    EXPECT_NE(text.find("\"" + path + "\""), std::string::npos) << text;
    // The system's own words for the reason ("The system cannot find the file specified." on
    // Windows, "File not found." under Wine).
    EXPECT_NE(text.find(platform::SystemErrorText(ERROR_FILE_NOT_FOUND)), std::string::npos)
        << text;
    // Windows ends its message texts with a line break, which must not travel into the middle of
    // the installer's message.
    EXPECT_EQ(text.find('\n'), std::string::npos) << "no line break from the system text";
  }
}

TEST_F(Win32FileSystemTest, CreateReplacesAnExistingFile) {
  std::string path = folder_ / "out.bin";
  // Longer than what is written later: without truncation the file would end up as "abcde"
  // followed by 995 x.
  WriteBytes(path, std::string(1000, 'x'));
  {
    // The inner scope closes the file before it is read back; a file from Create is not shared
    // with other openers while it is open.
    auto file = files_.Create(path);
    EXPECT_EQ(file->Size(), 0u) << "truncated at once";
    file->Write("abc", 3);
    // A write of no bytes must neither fail nor move the position, so "de" still follows "abc"
    // directly.
    file->Write("", 0);
    file->Write("de", 2);
  }
  EXPECT_EQ(ReadBytes(path), "abcde");
}

TEST_F(Win32FileSystemTest, CreateWritesLargeBlocksWhole) {
  std::string path = folder_ / "large.bin";
  // Three MiB and 17 bytes, so the length is no multiple of a round block size and a lost tail
  // would show.
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  // i * 31 alone repeats every 256 bytes and would make all 4096-byte blocks equal. Adding i /
  // 4096 shifts each block by one: byte 0 is 0 and byte 4096 is 1, so a neighbouring block written
  // twice or swapped is noticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 4096);
  // The File is a temporary that is destroyed at the end of this statement, which closes it in
  // time for ReadBytes.
  files_.Create(path)->Write(bytes.data(), bytes.size());
  EXPECT_EQ(ReadBytes(path), bytes);
}

// A segmented entry's file: made sparse when its volume can, written out of order, made whole
// again; its bytes the same, the flag as the system says. A file open for reading is refused.
TEST_F(Win32FileSystemTest, SparseWhileWrittenOutOfOrderThenWholeAgain) {
  std::string path = folder_ / "segments.bin";
  {
    auto file = files_.Create(path);
    // False is a valid answer on a volume without sparse files. What counts is that the answer
    // agrees with the attribute the system reports.
    const bool sparse = file->SetSparse(true);
    const DWORD attributes = GetFileAttributesW(platform::Widen(path).c_str());
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_SPARSE_FILE) != 0, sparse);
    // Bytes 8 to 11 go first and leave a hole from 0 to 7, which the second write then fills.
    file->Seek(8);
    file->Write("89ab", 4);
    file->Seek(0);
    file->Write("01234567", 8);
    // Asked only where the flag was set; the check after it expects a file without the flag in
    // either case.
    if (sparse) EXPECT_TRUE(file->SetSparse(false));
    EXPECT_EQ(GetFileAttributesW(platform::Widen(path).c_str()) & FILE_ATTRIBUTE_SPARSE_FILE, 0u);
  }
  EXPECT_EQ(ReadBytes(path), "0123456789ab");
  // On a file open for reading, SetSparse answers false and does not throw, unlike Write.
  EXPECT_FALSE(files_.OpenRead(path)->SetSparse(true));
}

TEST_F(Win32FileSystemTest, CreateFailsWhileAnotherHolderDoesNotShare) {
  std::string path = folder_ / "held.bin";
  WriteBytes(path, "kept");
  // Share mode 0 turns away every other open while the holder lives, so Create has to fail before
  // it has truncated anything.
  HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_THROW(files_.Create(path), cw::IoError);
  CloseHandle(holder);
  EXPECT_EQ(ReadBytes(path), "kept") << "the held file is left as it was";
}

TEST_F(Win32FileSystemTest, CreateDoesNotShareWithOthers) {
  std::string path = folder_ / "mine.bin";
  auto file = files_.Create(path);
  // This open offers both read and write sharing itself, so the refusal can only come from the
  // handle that Create holds.
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
}

TEST_F(Win32FileSystemTest, CreateOfAReadOnlyFileFailsAndKeepsIt) {
  std::string path = folder_ / "readonly.bin";
  WriteBytes(path, "kept");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  if (!cwtest::ReadOnlyIsEnforced(path)) GTEST_SKIP() << "read-only not enforced (Wine as root)";
  EXPECT_THROW(files_.Create(path), cw::IoError);
  EXPECT_EQ(ReadBytes(path), "kept");
}

TEST_F(Win32FileSystemTest, WriteToAFileOpenForReadingFails) {
  std::string path = folder_ / "ro.bin";
  WriteBytes(path, "abc");
  auto file = files_.OpenRead(path);
  // Opening went well; the refusal comes from Write itself, as an exception.
  EXPECT_THROW(file->Write("x", 1), cw::IoError);
  EXPECT_EQ(ReadBytes(path), "abc");
}

// Checks both sides of the 2^31 border. Seeking neither reads nor extends the file, so a file of
// three bytes serves for the far positions too.
TEST_F(Win32FileSystemTest, SeekStopsShortOfTwoGigabytes) {
  std::string path = folder_ / "seek.bin";
  WriteBytes(path, "abc");
  auto file = files_.OpenRead(path);
  struct Case {
    uint64_t offset;
    bool allowed;
  } cases[] = {
      {0, true},
      {3, true},
      {4096, true},  // past the end is a position, reading there gives nothing
      {0x7FFFFFFFull, true},
      {0x80000000ull, false},
      {0xFFFFFFFFull, false},
      {0x100000000ull, false},  // would wrap to 0 in 32 bits
      {~0ull, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    if (c.allowed) {
      EXPECT_NO_THROW(file->Seek(c.offset));
    } else {
      EXPECT_THROW(file->Seek(c.offset), cw::IoError);
    }
  }
  // The loop left the position far past the end, so it is set anew before reading.
  file->Seek(1);
  EXPECT_EQ(ReadAll(*file), "bc") << "a refused seek leaves the file usable";
}

TEST_F(Win32FileSystemTest, FoldersAreCreatedOneLevelAtATime) {
  std::string level1 = folder_ / "Vantorel";
  std::string level2 = level1 + "\\Glimmerfold DEMO";
  // CreateFolder makes one level and does not fill in missing parents, so a caller has to go from
  // the top down.
  EXPECT_FALSE(files_.CreateFolder(level2)) << "parent missing";
  EXPECT_FALSE(files_.FolderExists(level2));
  EXPECT_TRUE(files_.CreateFolder(level1));
  EXPECT_TRUE(files_.CreateFolder(level2));
  EXPECT_TRUE(files_.FolderExists(level2));
  // False stands both for a missing parent and for a folder already there; FolderExists is what
  // tells the two apart.
  EXPECT_FALSE(files_.CreateFolder(level2)) << "already there";
  EXPECT_TRUE(files_.FolderExists(level2));

  std::string file = folder_ / "plain.txt";
  WriteBytes(file, "x");
  EXPECT_FALSE(files_.FolderExists(file)) << "a file is no folder";
  // A plain file already has the name, so no folder can be made there.
  EXPECT_FALSE(files_.CreateFolder(file));
}

TEST_F(Win32FileSystemTest, DiskSpaceOfDriveC) {
  auto space = files_.GetDiskSpace("C:\\");
  ASSERT_TRUE(space.has_value());
  EXPECT_GT(space->total, 0u);
  EXPECT_GT(space->total_free, 0u);
  // The two free figures are each held against the total but not against each other; a disk quota
  // can make the caller's share smaller than the volume's.
  EXPECT_LE(space->total_free, space->total);
  EXPECT_LE(space->free_to_caller, space->total);
}

TEST_F(Win32FileSystemTest, DiskSpaceOfAMissingDriveIsUnknown) {
  DWORD drives = GetLogicalDrives();
  char letter = 0;
  // Walks from Y down to D, leaving out A, B, C and Z.
  for (char c = 'Y'; c >= 'D'; --c) {
    // Bit 0 of the mask is drive A, so 'Y' looks at bit 24; a clear bit means that the letter is
    // free.
    if (!(drives & (1u << (c - 'A')))) {
      letter = c;
      break;
    }
  }
  ASSERT_NE(letter, 0) << "every drive letter is in use";
  // A drive that is not there gives an empty optional, not a figure of zero and not an exception.
  EXPECT_FALSE(files_.GetDiskSpace(std::string(1, letter) + ":\\").has_value());
}

TEST_F(Win32FileSystemTest, KindsAndRemovalOfFilesAndFolders) {
  std::string file = folder_ / "Glimfold.exe", sub = folder_ / "Iso", inner = sub + "\\x.bmp";
  WriteBytes(file, "program");
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  WriteBytes(inner, "picture");
  EXPECT_EQ(files_.KindOf(file), platform::PathKind::kFile);
  EXPECT_EQ(files_.KindOf(sub), platform::PathKind::kFolder);
  EXPECT_EQ(files_.KindOf(folder_ / "none"), platform::PathKind::kNone);

  // RemoveFolder does not empty a folder first. The file has to go before its folder, which is the
  // order followed below.
  EXPECT_FALSE(files_.RemoveFolder(sub)) << "a folder that holds a file stays";
  EXPECT_TRUE(cwtest::FileExists(inner));
  EXPECT_FALSE(files_.RemoveFile(sub)) << "a folder is no file";
  EXPECT_TRUE(files_.RemoveFile(inner));
  EXPECT_TRUE(files_.RemoveFolder(sub));
  EXPECT_EQ(files_.KindOf(sub), platform::PathKind::kNone);
  // Removing what is not there reports false as well, so false does not prove that something is
  // still in place.
  EXPECT_FALSE(files_.RemoveFile(folder_ / "none"));
  EXPECT_FALSE(files_.RemoveFolder(folder_ / "none"));
  EXPECT_TRUE(files_.RemoveFile(file));
  EXPECT_FALSE(cwtest::FileExists(file));
}

TEST_F(Win32FileSystemTest, AFileInUseIsNotRemoved) {
  std::string path = folder_ / "guide-en.pdf";
  WriteBytes(path, "manual");
  // Open in a reader that does not let anyone delete it.
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The reader grants no delete sharing, so the system refuses the removal; the same call succeeds
  // once the handle is closed, which shows that the handle was the reason.
  EXPECT_FALSE(files_.RemoveFile(path));
  CloseHandle(reader);
  EXPECT_TRUE(cwtest::FileExists(path));
  EXPECT_TRUE(files_.RemoveFile(path));
}

// The system's list of what goes at the next start, restored afterwards.
class PendingRemovals {
 public:
  static constexpr const char* kKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  // The calls to the wide registry functions repeat this name as a wide literal, so both spellings
  // have to be changed together.
  static constexpr const char* kValue = "PendingFileRenameOperations";
  // Filled in the body and not in an initializer list: saved_ is declared before had_, so had_'s
  // own default of false would otherwise be set after Raw and wipe out its answer.
  PendingRemovals() { saved_ = Raw(&had_); }
  ~PendingRemovals() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    // An existing value goes back byte for byte through the wide function, which keeps its UTF-16
    // text and the empty strings in it; a value that was absent is deleted, not left behind empty.
    if (had_) {
      RegSetValueExW(key, L"PendingFileRenameOperations", 0, REG_MULTI_SZ,
                     reinterpret_cast<const BYTE*>(saved_.data()), DWORD(saved_.size()));
    } else {
      RegDeleteValueA(key, kValue);
    }
    RegCloseKey(key);
  }
  // The value's strings, as UTF-16 converted to ANSI.
  std::vector<std::string> Strings() {
    bool had = false;
    std::string raw = Raw(&had);
    std::vector<std::string> out;
    const wchar_t* w = reinterpret_cast<const wchar_t*>(raw.data());
    size_t n = raw.size() / sizeof(wchar_t);
    std::wstring one;
    // Splits at each NUL and keeps empty strings, because an empty target is what marks a removal;
    // stopping at the first empty string, as is usual for such lists, would lose the rest. One
    // removal comes out as its source, "" for the target and one more "" for the end of the list.
    for (size_t i = 0; i < n; ++i) {
      if (w[i] != 0) {
        one += w[i];
        continue;
      }
      char ansi[1024] = {};
      WideCharToMultiByte(CP_ACP, 0, one.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr);
      out.push_back(ansi);
      one.clear();
    }
    return out;
  }

 private:
  // Returns the value's bytes unconverted. When the key or the value is missing the result is
  // empty and *had is false, which keeps an absent value apart from an empty one.
  std::string Raw(bool* had) {
    *had = false;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
    DWORD size = 0, type = 0;
    std::string data;
    // The first query passes no buffer and only learns the size in bytes; the second fetches the
    // data, and the string is then set to the size that call reported.
    if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) ==
        ERROR_SUCCESS) {
      data.resize(size);
      RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type,
                       reinterpret_cast<BYTE*>(&data[0]), &size);
      data.resize(size);
      *had = true;
    }
    RegCloseKey(key);
    return data;
  }
  std::string saved_;
  bool had_ = false;
};

TEST_F(Win32FileSystemTest, RemovalAtTheNextStartLandsInThePendingOperations) {
  PendingRemovals pending;
  std::string file = folder_ / "kelrun.exe", sub = folder_ / "Shared";
  WriteBytes(file, "companion");
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  ASSERT_TRUE(files_.RemoveAtRestart(file));
  ASSERT_TRUE(files_.RemoveAtRestart(sub));
  EXPECT_TRUE(cwtest::FileExists(file)) << "nothing goes before the restart";
  // Each removal is a pair: "\??\" + the path, then an empty target.
  std::vector<std::string> strings = pending.Strings();
  // Finds the index of a removal's source string, or -1. The string after it must be empty,
  // otherwise the pair is a rename; the bound i + 1 keeps that look ahead inside the list.
  auto at = [&](const std::string& path) {
    for (size_t i = 0; i + 1 < strings.size(); ++i) {
      if (cwtest::SameTextIgnoringCase(strings[i], "\\??\\" + path) && strings[i + 1].empty()) {
        return int(i);
      }
    }
    return -1;
  };
  const int file_at = at(file), folder_at = at(sub);
  ASSERT_GE(file_at, 0) << "no removal of " << file;
  ASSERT_GE(folder_at, 0) << "no removal of " << sub;
  // The system works through the list in order, and a folder can only go once the files in it have
  // gone.
  EXPECT_LT(file_at, folder_at) << "in the order asked";
}

// What the system lists is read back, and a cancel takes off only that path's removals (letter
// case aside), leaving the others and their order; the last one cancelled takes the value away.
TEST_F(Win32FileSystemTest, RemovalsDueAtTheNextStartAreListedAndCancelled) {
  PendingRemovals pending;
  std::string guide = folder_ / "guide-en.pdf", other = folder_ / "other.txt",
              sub = folder_ / "Shared";
  WriteBytes(guide, "manual");
  WriteBytes(other, "other");
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  // The machine may have removals of its own waiting. Entries queued here come after them, at
  // before, before + 1 and before + 2.
  const size_t before = files_.RemovalsAtRestart().size();
  ASSERT_TRUE(files_.RemoveAtRestart(guide));
  ASSERT_TRUE(files_.RemoveAtRestart(other));
  ASSERT_TRUE(files_.RemoveAtRestart(sub));
  std::vector<std::string> due = files_.RemovalsAtRestart();
  ASSERT_EQ(due.size(), before + 3);
  EXPECT_TRUE(cwtest::SameTextIgnoringCase(due[before], guide)) << due[before];
  EXPECT_TRUE(cwtest::SameTextIgnoringCase(due[before + 2], sub)) << due[before + 2];

  std::string upper = guide;
  // The cast keeps bytes above 127 from reaching toupper as negative numbers, which it does not
  // accept.
  for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(files_.CancelRemovalAtRestart(upper));
  EXPECT_TRUE(files_.CancelRemovalAtRestart(sub));
  // True here means that nothing is due for the path afterwards, not that an entry was found.
  EXPECT_TRUE(files_.CancelRemovalAtRestart(folder_ / "never-due.txt")) << "nothing to cancel";
  due = files_.RemovalsAtRestart();
  // Three were queued and two cancelled, so `other` moves up from before + 1 to before.
  ASSERT_EQ(due.size(), before + 1);
  EXPECT_TRUE(cwtest::SameTextIgnoringCase(due[before], other)) << due[before];
  // The pairs stay whole: each source is followed by its empty target.
  std::vector<std::string> strings = pending.Strings();
  // Even indexes are sources. Had a cancel dropped one string of a pair, the later ones would
  // shift and an empty target would land on an even index. With a single pair the list holds three
  // strings, and i + 1 < 3 leaves out the closing empty one.
  for (size_t i = 0; i + 1 < strings.size(); i += 2) EXPECT_FALSE(strings[i].empty()) << i;

  EXPECT_TRUE(files_.CancelRemovalAtRestart(other));
  // Can be checked only on a machine with no removals waiting before the test; otherwise those
  // entries rightly keep the value alive.
  if (before == 0) {
    EXPECT_TRUE(pending.Strings().empty()) << "the value goes with the last";
  }
}

// A rename due at the next start onto a path (MoveFileEx with a new name, replacing or not) is
// listed by its new name and cancelled with that path's removals; renames onto other paths stay.
TEST_F(Win32FileSystemTest, RenamesDueOntoAPathAreListedAndCancelledWithIt) {
  PendingRemovals pending;
  std::string stale = folder_ / "stale.bin", other = folder_ / "other.bin",
              target = folder_ / "Glimfold.exe", elsewhere = folder_ / "moved.bin";
  WriteBytes(stale, "19 bytes of another");
  WriteBytes(other, "other");
  WriteBytes(target, "fresh");
  const size_t before = files_.RenamesOntoAtRestart().size();
  // Queued through the system itself, once replacing and once not: a replacing rename is stored
  // with a "!" in front of its target, and both forms have to be recognised.
  ASSERT_TRUE(MoveFileExA(stale.c_str(), target.c_str(),
                          MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(MoveFileExA(other.c_str(), elsewhere.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(files_.RemoveAtRestart(target));
  std::vector<std::string> onto = files_.RenamesOntoAtRestart();
  // Two, not three: the removal of `target` has an empty new name and does not count as a rename.
  ASSERT_EQ(onto.size(), before + 2);
  EXPECT_TRUE(cwtest::SameTextIgnoringCase(onto[before], target)) << onto[before];
  EXPECT_TRUE(cwtest::SameTextIgnoringCase(onto[before + 1], elsewhere)) << onto[before + 1];
  // Taken while the removal of `target` is still queued, so that the drop by one can be seen after
  // the cancel.
  const size_t removals = files_.RemovalsAtRestart().size();

  std::string upper = target;
  for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
  // One call has to take off two entries, the rename onto the path and the path's own removal,
  // again regardless of letter case.
  EXPECT_TRUE(files_.CancelRemovalAtRestart(upper));
  onto = files_.RenamesOntoAtRestart();
  ASSERT_EQ(onto.size(), before + 1);
  EXPECT_TRUE(cwtest::SameTextIgnoringCase(onto[before], elsewhere));
  EXPECT_EQ(files_.RemovalsAtRestart().size(), removals - 1) << "its removal went too";
  // No removal was queued for this path, so here the same call takes off a rename alone.
  EXPECT_TRUE(files_.CancelRemovalAtRestart(elsewhere));
  EXPECT_EQ(files_.RenamesOntoAtRestart().size(), before);
}

// A file opened to append is cut where asked and written on from there; a flush is taken.
TEST_F(Win32FileSystemTest, AFileOpenedToAppendIsCutAndWrittenOn) {
  std::string path = folder_ / "record.dat";
  WriteBytes(path, "line one\r\nline tw");
  {
    // "line one\r\n" is 10 bytes long, so the cut at 10 drops the unfinished "line tw" and writing
    // goes on right after the line break.
    std::unique_ptr<platform::File> file = files_.OpenToAppend(path, 10);
    file->Write("line two\r\n", 10);
    EXPECT_TRUE(file->Flush());
    // Others may read it meanwhile.
    EXPECT_EQ(ReadBytes(path), "line one\r\nline two\r\n");
  }
  EXPECT_EQ(ReadBytes(path), "line one\r\nline two\r\n");
  // OpenToAppend needs an existing file; unlike Create it does not make one, even for a cut at 0.
  EXPECT_THROW(files_.OpenToAppend(folder_ / "none.dat", 0), cw::IoError);
}

// A read-only, hidden or system file or folder is removed, now or at the next start (the
// system would leave a read-only one); a removal that fails puts the attributes back.
TEST_F(Win32FileSystemTest, AttributesThatKeepAFileAreClearedForItsRemoval) {
  PendingRemovals pending;
  // Each round uses the same two names again, so it has to end with both gone from the disk and
  // from the list.
  for (DWORD attributes : {DWORD(FILE_ATTRIBUTE_READONLY), DWORD(FILE_ATTRIBUTE_HIDDEN),
                           DWORD(FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY)}) {
    SCOPED_TRACE(attributes);
    std::string file = folder_ / "ro.txt", sub = folder_ / "RoFolder";
    WriteBytes(file, "kept");
    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), attributes));
    ASSERT_TRUE(SetFileAttributesA(sub.c_str(), attributes));
    EXPECT_TRUE(files_.RemoveFile(file));
    EXPECT_FALSE(cwtest::FileExists(file));
    EXPECT_TRUE(files_.RemoveFolder(sub));
    EXPECT_EQ(GetFileAttributesA(sub.c_str()), INVALID_FILE_ATTRIBUTES);

    WriteBytes(file, "due");
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), attributes));
    ASSERT_TRUE(files_.RemoveAtRestart(file));
    // The system would not delete a read-only file at the restart, so the attributes have to be
    // cleared already when the removal is queued.
    EXPECT_EQ(GetFileAttributesA(file.c_str()) & attributes, 0u) << "cleared for the restart";
    // Cancelled before the file is deleted by hand, so that no entry for a reused name stays in
    // the list.
    ASSERT_TRUE(files_.CancelRemovalAtRestart(file));
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(DeleteFileA(file.c_str()));
  }
  // A file held open stays, read-only as it was.
  std::string held = folder_ / "held.txt";
  WriteBytes(held, "held");
  ASSERT_TRUE(SetFileAttributesA(held.c_str(), FILE_ATTRIBUTE_READONLY));
  // Without delete sharing the removal fails only after the read-only attribute has been cleared,
  // which is the path on which it must be put back.
  HANDLE h = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(files_.RemoveFile(held));
  EXPECT_NE(GetFileAttributesA(held.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  CloseHandle(h);
  // Makes the file deletable again, since Windows refuses to delete a read-only one.
  SetFileAttributesA(held.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A rename never replaces a file there, and a file held open without delete sharing stays.
TEST_F(Win32FileSystemTest, RenameMovesAFileWithoutReplacingOne) {
  std::string from = folder_ / "own.exe", to = folder_ / "own0.tmp", taken = folder_ / "own1.tmp";
  WriteBytes(from, "MZ");
  WriteBytes(taken, "an earlier one");
  // The name is taken, so the answer is false and both files stay as they are.
  EXPECT_FALSE(files_.Rename(from, taken));
  EXPECT_EQ(cwtest::ReadBytes(taken), "an earlier one");
  HANDLE h = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(files_.Rename(from, to));
  CloseHandle(h);
  // Works with the same source as the two refusals, which shows that neither of them had moved it
  // and that the open handle was the obstacle.
  EXPECT_TRUE(files_.Rename(from, to));
  EXPECT_FALSE(cwtest::FileExists(from));
  EXPECT_EQ(cwtest::ReadBytes(to), "MZ");
}

// A folder's short alias, as Browse or a typed path may give it, comes back at its long name
// through the part that exists; a path that does not exist is not resolved.
TEST_F(Win32FileSystemTest, LongPathNameResolvesShortAliasesOfWhatExists) {
  const std::string long_folder = folder_ / "A folder with a long name";
  ASSERT_TRUE(files_.CreateFolder(long_folder));
  WriteBytes(long_folder + "\\settings.ini", "x");
  wchar_t short_name[MAX_PATH];
  const std::wstring wide = platform::Widen(long_folder + "\\settings.ini");
  // Windows gives a short name only for a path that exists, hence the file written just before.
  ASSERT_GT(GetShortPathNameW(wide.c_str(), short_name, MAX_PATH), 0u);
  const std::string alias = platform::Narrow(short_name);
  // Without a "~" the volume handed back the long path, and the checks below would merely compare
  // a path with itself.
  ASSERT_NE(alias.find('~'), std::string::npos) << alias;

  std::optional<std::string> resolved = files_.LongPathName(alias);
  ASSERT_TRUE(resolved.has_value()) << alias;
  EXPECT_TRUE(cwtest::SameTextIgnoringCase(*resolved, long_folder + "\\settings.ini")) << *resolved;
  // A path that is already long comes back unchanged, letter case included.
  EXPECT_EQ(files_.LongPathName(long_folder), long_folder);
  // The folder exists but its last part does not, and that is enough for no result at all instead
  // of a partly resolved path.
  EXPECT_EQ(files_.LongPathName(long_folder + "\\missing"), std::nullopt);
}

}  // namespace

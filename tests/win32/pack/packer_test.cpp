// cargowrighter-pack.exe on Windows: the demo product packed from Windows paths (drive letters,
// either separator, names outside the ANSI code page) into exactly the bytes of the Linux packer,
// list and verify on such paths, and refusals that leave nothing behind.
#include <windows.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &w[0], n);
  return w;
}

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

// A Unix path of the test run's environment as Wine shows it: "Z:\...".
std::wstring FromEnvironment(const wchar_t* name) {
  wchar_t value[4096];
  DWORD n = GetEnvironmentVariableW(name, value, 4096);
  if (n == 0 || n >= 4096) {
    ADD_FAILURE() << Utf8(name) << " is not set";
    return L"";
  }
  std::wstring path = L"Z:" + std::wstring(value, n);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing " + Utf8(path) + ">";
  std::string bytes;
  char buffer[1 << 16];
  DWORD got;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
  CloseHandle(h);
  return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << Utf8(path);
  DWORD written = 0;
  WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(h);
  ASSERT_EQ(written, bytes.size());
}

std::vector<std::wstring> Names(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveTree(const std::wstring& folder) {
  for (const std::wstring& name : Names(folder)) {
    std::wstring path = folder + L"\\" + name;
    if (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
      RemoveTree(path);
    else
      DeleteFileW(path.c_str());
  }
  RemoveDirectoryW(folder.c_str());
}

// Lines without their CR: the Windows packer writes CRLF line ends, as Windows programs do.
std::string Unix(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

struct Result {
  DWORD code = 0xFFFFFFFF;
  std::string out, err;  // UTF-8, CRs removed
};

class Packer : public testing::Test {
 protected:
  // A folder on drive C: whose name the ANSI code page cannot hold.
  void SetUp() override {
    root_ = L"C:\\cwpack \u0416\u4E2D";
    RemoveTree(L"\\\\?\\" + root_);  // "\\?\": a folder deeper than MAX_PATH goes too
    ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
    e2e_ = FromEnvironment(L"CW_E2E_DIR");
    exe_ = FromEnvironment(L"CW_PACK_EXE");
  }
  void TearDown() override { RemoveTree(L"\\\\?\\" + root_); }

  // Starts the packer with `args` from C:\ (so that nothing is relative to the working folder),
  // its stdout to a file, its stderr to a file or, with `stderr_console`, to the console.
  HANDLE Start(const std::wstring& args, bool stderr_console = false) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(out_path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    HANDLE err = stderr_console ? GetStdHandle(STD_ERROR_HANDLE)
                                : CreateFileW(err_path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                              &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi = {};
    std::wstring line = L"\"" + exe_ + L"\" " + args;
    if (!CreateProcessW(exe_.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, L"C:\\", &si,
                        &pi)) {
      ADD_FAILURE() << "cannot start " << Utf8(exe_) << ": error " << GetLastError();
      pi.hProcess = nullptr;
    } else {
      CloseHandle(pi.hThread);
    }
    CloseHandle(out);
    if (!stderr_console) CloseHandle(err);
    return pi.hProcess;
  }

  // Waits for the packer started by Start (a hang guard of a minute, not a timing).
  Result Finish(HANDLE process) {
    Result r;
    if (process) {
      EXPECT_EQ(WaitForSingleObject(process, 60000), WAIT_OBJECT_0) << "the packer hangs";
      GetExitCodeProcess(process, &r.code);
      CloseHandle(process);
    }
    r.out = Unix(ReadFileBytes(out_path_));
    r.err = Unix(ReadFileBytes(err_path_));
    DeleteFileW(out_path_.c_str());
    DeleteFileW(err_path_.c_str());
    return r;
  }

  Result Run(const std::wstring& args) { return Finish(Start(args)); }

  // The demo product copied under root_, a source renamed to a name outside the ANSI code page,
  // and a manifest beside it naming the sources relative to its folder with either separator
  // (one by its absolute drive path); the stored paths are the demo's own. Returns its path.
  std::wstring CopyDemo() {
    const std::wstring demo = FromEnvironment(L"CW_BIN_DIR") + L"\\demo";
    const std::wstring files = root_ + L"\\product files";
    EXPECT_TRUE(CreateDirectoryW(files.c_str(), nullptr));
    std::string manifest = "# the demo product, sources on Windows paths\r\n";
    std::string text = ReadFileBytes(demo + L"\\manifest.txt");
    size_t at = 0;
    int n = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? text.size() : end + 1;
      size_t tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
      std::string stored = line.substr(0, tab);
      std::wstring source = Wide(line.substr(tab + 1));
      std::wstring copy = source;
      std::string written;
      switch (n++ % 4) {
        case 0: written = "product files\\" + Utf8(source); break;
        case 1: written = "product files/" + Utf8(source); break;
        case 2:
          copy = L"\u0416-" + source;  // outside the ANSI code page
          written = "product files\\" + Utf8(copy);
          break;
        case 3: written = Utf8(demo + L"\\" + source); break;  // absolute, drive letter
      }
      EXPECT_TRUE(CopyFileW((demo + L"\\" + source).c_str(), (files + L"\\" + copy).c_str(), FALSE))
          << Utf8(source);
      manifest += stored + "\t" + written + "\r\n";
    }
    EXPECT_GT(n, 4);
    const std::wstring path = root_ + L"\\manifest \u4E2D.txt";
    WriteFileBytes(path, manifest);
    return path;
  }

  std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

  std::wstring root_, e2e_, exe_;
  std::wstring out_path_ = L"C:\\cwpack.stdout", err_path_ = L"C:\\cwpack.stderr";
};

TEST_F(Packer, PacksTheDemoIntoTheLinuxPackersBytesForAnyJobs) {
  const std::wstring manifest = CopyDemo();
  const std::wstring out = root_ + L"\\out";
  ASSERT_TRUE(CreateDirectoryW(out.c_str(), nullptr));
  const std::string linux_bytes = ReadFileBytes(e2e_ + L"\\demo.exe");
  for (const wchar_t* jobs : {L"", L" --jobs 1", L" --jobs 4"}) {
    SCOPED_TRACE(Utf8(jobs));
    const std::wstring setup = out + L"\\setup \u0416.exe";
    Result r = Run(L"build --stub " + Quoted(FromEnvironment(L"CW_BIN_DIR") + L"\\extractor.exe") +
                   L" --manifest " + Quoted(manifest) + L" --out " + Quoted(setup) + jobs);
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("wrote " + Utf8(setup) + ": 13 entries, ", 0), 0u) << r.out;
    EXPECT_TRUE(ReadFileBytes(setup) == linux_bytes) << "not the Linux packer's bytes";
    EXPECT_EQ(Names(out), std::vector<std::wstring>{L"setup \u0416.exe"});
  }
}

TEST_F(Packer, ListAndVerifyOnWindowsPaths) {
  struct Case {
    const wchar_t* installer;  // in the end-to-end set
    const wchar_t* listing;    // the Linux packer's list of it
  };
  for (const Case& c : {Case{L"demo.exe", L"demo-list.txt"}, Case{L"signed.exe", L"signed-list.txt"}}) {
    SCOPED_TRACE(Utf8(c.installer));
    const std::wstring copy = root_ + L"\\\u4E2D " + c.installer;
    ASSERT_TRUE(CopyFileW((e2e_ + L"\\" + c.installer).c_str(), copy.c_str(), FALSE));
    Result list = Run(L"list " + Quoted(copy));
    EXPECT_EQ(list.code, 0u) << list.err;
    EXPECT_EQ(list.out, ReadFileBytes(e2e_ + L"\\" + c.listing));
    Result verify = Run(L"verify " + Quoted(copy));
    EXPECT_EQ(verify.code, 0u) << verify.out << verify.err;
    EXPECT_NE(verify.out.find("ok: 13 entries verified\n"), std::string::npos) << verify.out;
  }
  Result missing = Run(L"verify " + Quoted(root_ + L"\\none.exe"));
  EXPECT_EQ(missing.code, 1u);
  EXPECT_NE(missing.err.find("none.exe"), std::string::npos) << missing.err;
}

// A source above 1 GB, more than a 32-bit packer could hold whole: read and compressed in
// segments, into the Linux packer's very bytes (their size and CRC-32, by make_big_reference.py).
TEST_F(Packer, BigSourceStreamsIntoTheLinuxPackersBytes) {
  const std::wstring big = FromEnvironment(L"CW_PACK_BIG_DIR");
  unsigned long long size = 0;
  unsigned long crc = 0;
  const std::string reference = ReadFileBytes(big + L"\\linux.txt");
  ASSERT_EQ(std::sscanf(reference.c_str(), "%llu %lu", &size, &crc), 2) << reference;
  WriteFileBytes(root_ + L"\\m.txt", "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso\\disc.iso\t" +
                                          Utf8(big) + "\\disc.iso\r\n");
  const std::wstring setup = root_ + L"\\big.exe";
  Result r = Run(L"build --stub " + Quoted(FromEnvironment(L"CW_BIN_DIR") + L"\\extractor.exe") +
                 L" --manifest " + Quoted(root_ + L"\\m.txt") + L" --out " + Quoted(setup) +
                 L" --level 0 --jobs 4");
  ASSERT_EQ(r.code, 0u) << r.err;
  HANDLE h = CreateFileW(setup.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<unsigned char> chunk(16 << 20);
  unsigned long long got_size = 0;
  uLong got_crc = crc32(0, nullptr, 0);
  DWORD got;
  while (ReadFile(h, chunk.data(), DWORD(chunk.size()), &got, nullptr) && got) {
    got_crc = crc32(got_crc, chunk.data(), got);
    got_size += got;
  }
  CloseHandle(h);
  EXPECT_EQ(got_size, size);
  EXPECT_EQ(got_crc, crc) << "not the Linux packer's bytes";
  Result list = Run(L"list " + Quoted(setup));
  EXPECT_NE(list.out.find("\n       segments: 62 of 18874368 bytes\n"), std::string::npos) << list.out;
  DeleteFileW(setup.c_str());
}

// One line on stderr, exit 1, nothing in the output folder, the earlier installer untouched.
// Sources deeper than MAX_PATH (260 characters), named by an absolute path or one relative to the
// manifest's folder, pack as any other; one missing is named as the manifest names it.
TEST_F(Packer, SourcesPastMaxPathArePacked) {
  std::wstring relative = L"deep";
  std::wstring deep = root_ + L"\\" + relative;
  ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  for (int level = 0; level < 6; ++level) {
    const std::wstring name = std::wstring(48, wchar_t(L'a' + level)) + L"\u0416";
    relative += L"\\" + name;
    deep += L"\\" + name;
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr)) << GetLastError();
  }
  ASSERT_GT(deep.size(), 300u);
  WriteFileBytes(L"\\\\?\\" + deep + L"\\one.txt", "one");
  WriteFileBytes(L"\\\\?\\" + deep + L"\\two.txt", "two");
  const std::string stored = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\";
  const std::wstring stub = Quoted(FromEnvironment(L"CW_BIN_DIR") + L"\\extractor.exe");
  const std::wstring manifest = root_ + L"\\deep.txt";
  WriteFileBytes(manifest, stored + "one.txt\t" + Utf8(deep) + "\\one.txt\r\n" +  // absolute
                               stored + "two.txt\t" + Utf8(relative) + "/two.txt\r\n");
  const std::wstring setup = root_ + L"\\deep.exe";
  Result r = Run(L"build --stub " + stub + L" --manifest " + Quoted(manifest) + L" --out " +
                 Quoted(setup));
  EXPECT_EQ(r.code, 0u) << r.err;
  Result list = Run(L"list " + Quoted(setup));
  EXPECT_EQ(list.code, 0u) << list.err;
  EXPECT_NE(list.out.find("entries: 2\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find(stored + "one.txt\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find(stored + "two.txt\n"), std::string::npos) << list.out;
  Result verify = Run(L"verify " + Quoted(setup));
  EXPECT_EQ(verify.code, 0u) << verify.out;
  EXPECT_NE(verify.out.find("ok: 2 entries verified\n"), std::string::npos) << verify.out;

  WriteFileBytes(manifest, stored + "none.txt\t" + Utf8(deep) + "\\none.txt\r\n");
  Result missing = Run(L"build --stub " + stub + L" --manifest " + Quoted(manifest) + L" --out " +
                       Quoted(setup));
  EXPECT_EQ(missing.code, 1u);
  EXPECT_NE(missing.err.find(Utf8(deep) + "\\none.txt"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.err.find("\\\\?\\"), std::string::npos) << missing.err;
}

TEST_F(Packer, RefusalsLeaveNothingBehind) {
  const std::wstring stub = FromEnvironment(L"CW_BIN_DIR") + L"\\extractor.exe";
  WriteFileBytes(root_ + L"\\a.txt", "Glimmerfold DEMO\r\n");
  struct Case {
    const char* name;
    std::string manifest;
    std::wstring stub;
    const char* message;
  };
  const Case cases[] = {
      {"missing source", "C:\\P\\a.txt\ta.txt\r\nC:\\P\\b.txt\tmissing.txt\r\n", stub,
       ":2: cannot read source "},
      {"line without TAB", "C:\\P\\a.txt a.txt\r\n", stub, ":1: expected"},
      {"stored path outside Windows-1252", "C:\\P\\\xD0\x96.txt\ta.txt\r\n", stub, "U+0416"},
      {"signed stub", "C:\\P\\a.txt\ta.txt\r\n", e2e_ + L"\\signed-stub.exe",
       "sign the installer after packing"},
      // A folder the walk cannot open (its path past MAX_PATH) is told, never the rest of the
      // folder left out.
      {"folder source holding a folder too deep to open", "C:\\P\tdeep\\\r\n", stub,
       ":1: cannot read folder "},
  };
  std::wstring deep = L"\\\\?\\" + root_ + L"\\deep";
  ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  WriteFileBytes(deep + L"\\top.txt", "top");
  for (int i = 0; i < 5; ++i) {
    deep += L"\\" + std::wstring(60, L'f');
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
  }
  WriteFileBytes(deep + L"\\bottom.txt", "bottom");
  const std::wstring out = root_ + L"\\out";
  ASSERT_TRUE(CreateDirectoryW(out.c_str(), nullptr));
  WriteFileBytes(out + L"\\setup.exe", "previous installer");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(root_ + L"\\m.txt", c.manifest);
    Result r = Run(L"build --stub " + Quoted(c.stub) + L" --manifest " + Quoted(root_ + L"\\m.txt") +
                   L" --out " + Quoted(out + L"\\setup.exe"));
    EXPECT_EQ(r.code, 1u);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("cargowrighter-pack: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Names(out), std::vector<std::wstring>{L"setup.exe"});
    EXPECT_EQ(ReadFileBytes(out + L"\\setup.exe"), "previous installer");
  }
}

// A file of `megabytes` MiB of noise that zlib cannot shrink, so that packing it takes a while.
void WriteNoise(const std::wstring& path, int megabytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<uint32_t> block(1 << 18);
  uint32_t x = 2463534242u;
  for (int i = 0; i < megabytes; ++i) {
    for (uint32_t& v : block) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      v = x;
    }
    DWORD written;
    WriteFile(h, block.data(), DWORD(block.size() * 4), &written, nullptr);
  }
  CloseHandle(h);
}

BOOL WINAPI KeepRunning(DWORD) { return TRUE; }

// On a console of its own: the progress line, and Ctrl+C in the middle of a build.
class PackerOnAConsole : public Packer {
 protected:
  static void SetUpTestSuite() {
    FreeConsole();
    console_ = AllocConsole() != 0;
    // Ctrl+C is for the packer, not for the test; a handler, since ignoring it would be inherited.
    SetConsoleCtrlHandler(KeepRunning, TRUE);
  }
  void SetUp() override {
    ASSERT_TRUE(console_) << "no console: error " << GetLastError();
    Packer::SetUp();
  }

  // The console's text, one string per screen row, trailing blanks cut.
  static std::vector<std::string> ConsoleRows() {
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    std::vector<std::string> rows;
    if (!GetConsoleScreenBufferInfo(screen, &info)) return rows;
    std::wstring row(size_t(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      DWORD got = 0;
      ReadConsoleOutputCharacterW(screen, &row[0], DWORD(row.size()), COORD{0, y}, &got);
      std::wstring text = row.substr(0, got);
      text.erase(text.find_last_not_of(L' ') + 1);
      rows.push_back(Utf8(text));
    }
    CloseHandle(screen);
    return rows;
  }

  std::wstring Product(int megabytes) {
    WriteNoise(root_ + L"\\noise.bin", megabytes);
    WriteFileBytes(root_ + L"\\m.txt", "C:\\P\\noise.bin\tnoise.bin\r\n");
    return L"build --stub " + Quoted(FromEnvironment(L"CW_BIN_DIR") + L"\\extractor.exe") +
           L" --manifest " + Quoted(root_ + L"\\m.txt") + L" --out " +
           Quoted(root_ + L"\\out\\setup.exe");
  }

  static bool console_;
};
bool PackerOnAConsole::console_ = false;

TEST_F(PackerOnAConsole, ShowsAProgressLine) {
  ASSERT_TRUE(CreateDirectoryW((root_ + L"\\out").c_str(), nullptr));
  Result r = Finish(Start(Product(17) + L" --level 1", /*stderr_console=*/true));
  EXPECT_EQ(r.code, 0u) << r.out;
  bool shown = false;
  for (const std::string& row : ConsoleRows())
    shown |= row.find("packing: 100%  1/1 files  17.8/17.8 MB") != std::string::npos;
  EXPECT_TRUE(shown) << "no progress line on the console";
}

TEST_F(PackerOnAConsole, CtrlCInTheMiddleLeavesNothing) {
  const std::wstring out = root_ + L"\\out";
  ASSERT_TRUE(CreateDirectoryW(out.c_str(), nullptr));
  HANDLE packer = Start(Product(96) + L" --level 9 --jobs 1");
  ASSERT_TRUE(packer);
  // The temporary output exists once the stub is copied; the noise takes seconds more.
  bool started = false;
  while (!started && WaitForSingleObject(packer, 10) == WAIT_TIMEOUT) started = !Names(out).empty();
  ASSERT_TRUE(started) << "the packer ended before its output appeared";
  EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  Result r = Finish(packer);
  EXPECT_EQ(r.out, "") << "the build ran to its end before Ctrl+C";
  EXPECT_EQ(Names(out), std::vector<std::wstring>{});
}

}  // namespace

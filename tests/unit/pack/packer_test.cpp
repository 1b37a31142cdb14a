// The packer run as a program: what it writes is read back by an independent reader of the
// layout (Python's zlib) and by its own verify; every refusal leaves no output behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <zlib.h>

#include "payload/layout.h"
#include "payload/segments.h"
#include "tests/unit/pack/utf8.h"
#include "tests/unit/payload/program_image.h"
#include "tools/pack/compression.h"

namespace {

namespace fs = std::filesystem;

// Exit code and captured output of one run. The default code of -1 matches no code the tests
// expect (0, 1 or 2), so a result that was never filled in cannot pass for a real one.
struct Result {
  int code = -1;
  std::string out, err;
};

// A temporary folder that lives as long as the object. Helpers take it by reference, because a
// copy would share the same root and delete the folder when the copy is destroyed.
class Sandbox {
 public:
  Sandbox() {
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // pointer to a string literal.
    char name[] = "/tmp/cw-pack-XXXXXX";
    root = mkdtemp(name);
  }
  ~Sandbox() { fs::remove_all(root); }

  std::string Path(const std::string& relative) const { return root + "/" + relative; }
  void Write(const std::string& relative, const std::string& content) const {
    // Parent folders are made on demand, so a case can write "d/sub/z.txt" straight away; folders
    // that exist are left as they are.
    fs::create_directories(fs::path(Path(relative)).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the content is flushed
    // before a program started next reads it. Existing content is replaced.
    std::ofstream(Path(relative), std::ios::binary) << content;
  }
  // A file that cannot be opened reads as an empty string, without an error. Comparing two files
  // that were not written would therefore succeed, which is why the tests assert the build's exit
  // code first.
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Names in the sandbox's top folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs the program through the shell with the sandbox as its current folder, so command lines
  // and manifests can use relative names. Arguments go to the shell as they are: a name with a
  // space or a shell character needs quoting by the caller.
  Result Run(const std::string& command_line, const std::string& program = CW_PACK_EXE) const {
    std::string command = "cd '" + root + "' && " + program + " " + command_line +
                          " > '" + Path(".stdout") + "' 2> '" + Path(".stderr") + "'";
    // This waits for the command to end, so both capture files are complete when they are read
    // below.
    int status = std::system(command.c_str());
    Result r;
    // WEXITSTATUS has meaning only after a normal exit; any other end of the shell is reported as
    // -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Read(".stdout");
    r.err = Read(".stderr");
    // The captures are removed so that they do not stay among the files a test looks at, and
    // cannot be mistaken for the output of the next run.
    fs::remove(Path(".stdout"));
    fs::remove(Path(".stderr"));
    return r;
  }
  // Reuses Run with the Python script as the program, so the reader also starts in the sandbox and
  // takes the same relative names as the packer.
  Result Reader(const std::string& args) const {
    return Run(args, std::string("python3 '") + CW_READ_PAYLOAD + "'");
  }

  std::string root;
};

// The C++ standard fixes the sequence of mt19937, so a seed gives the same bytes on every run and
// a failure can be repeated. Each byte is the low 8 bits of one draw.
std::string Random(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// A stub: PE headers that end the image at `n` bytes, random bytes after them.
std::string Stub(size_t n, unsigned seed) {
  std::string s = programimage::ProgramImage(static_cast<uint32_t>(n));
  // The first 512 bytes keep the headers. `n` must be at least 512: below that, n - 512 wraps
  // around to a huge unsigned length.
  s.replace(512, n - 512, Random(n - 512, seed));
  return s;
}

// Readable content that deflate shrinks well. Each line ends in the offset at which it starts, so
// no two lines are equal, and a piece written at the wrong place or twice shows up when contents
// are compared.
std::string Text(size_t n) {
  std::string s;
  while (s.size() < n) s += "Glimmerfold DEMO by Vantorel, line " + std::to_string(s.size()) + "\n";
  // The loop overshoots by up to one line, and the cut brings the text to exactly `n` bytes. For n
  // = 0 the loop does not run and the result is empty.
  return s.substr(0, n);
}

// A product over the sizes that matter around zlib's and the installer's block sizes.
std::string MakeProduct(const Sandbox& box) {
  box.Write("stub.exe", Stub(70002, 1));
  std::string manifest = "# product\n";
  // Most sizes sit just below, at and just above a power of two, where an off-by-one in a block
  // loop shows; 0 and 1 are the smallest inputs. 65535 is also the most a stored deflate block can
  // hold.
  const size_t sizes[] = {0, 1, 255, 256, 257, 65535, 65536, 65537, 3u << 20};
  int n = 0;
  for (size_t size : sizes) {
    // Every size appears once as random bytes, which deflate cannot shrink, and once as text,
    // which it can. That makes 9 * 2 = 18 entries, and the big text added after the loop is the
    // 19th the tests expect.
    for (bool text : {false, true}) {
      std::string name = "files/f" + std::to_string(n) + ".bin";
      box.Write(name, text ? Text(size) : Random(size, static_cast<unsigned>(n)));
      // `n` is raised here, after the source name and the random seed have used it, so f7 in the
      // stored path still belongs to files/f7.bin.
      manifest += "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\f" + std::to_string(n++) +
                  ".bin\t" + name + "\n";
    }
  }
  // At 5 MiB this is the one entry above the 4 MiB limit for a single stream, so the round trip
  // covers a segmented entry beside plain ones. Its stored path holds an accented letter and a
  // dash, which checks that non-ASCII names survive.
  box.Write("files/big.txt", Text(5u << 20));
  manifest += Utf8(u8"C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Guide d\u00e9mo \u2013 "
                   u8"\u00e9t\u00e9.txt\tfiles/big.txt\n");
  box.Write("manifest.txt", manifest);
  return manifest;
}

TEST(Packer, RoundTripReadByAnIndependentReaderAndSameBytesForAnyJobs) {
  Sandbox box;
  MakeProduct(box);
  // One job is the reference. The build with eight jobs and the one with the default number must
  // give the same file, so the order in which workers finish may not reach the output.
  Result one = box.Run("build --stub stub.exe --manifest manifest.txt --out one.exe --jobs 1");
  ASSERT_EQ(one.code, 0) << one.err;
  EXPECT_NE(one.out.find("19 entries"), std::string::npos) << one.out;
  Result eight = box.Run("build --stub stub.exe --manifest manifest.txt --out eight.exe --jobs 8");
  ASSERT_EQ(eight.code, 0) << eight.err;
  Result all = box.Run("build --stub stub.exe --manifest manifest.txt --out all.exe");
  ASSERT_EQ(all.code, 0) << all.err;
  // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both installers,
  // megabytes of binary data.
  EXPECT_TRUE(box.Read("one.exe") == box.Read("eight.exe"));
  EXPECT_TRUE(box.Read("one.exe") == box.Read("all.exe"));

  Result read = box.Reader("one.exe --stub stub.exe --expect manifest.txt");
  EXPECT_EQ(read.code, 0) << read.out << read.err;
  EXPECT_EQ(read.out, "ok: 19 entries\n");
  Result verify = box.Run("verify one.exe");
  EXPECT_EQ(verify.code, 0) << verify.out;
  EXPECT_EQ(verify.out, "ok: 19 entries verified\n");

  // Level 0 stores without compressing and 9 compresses hardest. Both ends must still be readable,
  // and the size check after the loop shows that the option really reaches the compressor.
  for (int level : {0, 1, 9}) {
    SCOPED_TRACE(level);
    std::string out = "l" + std::to_string(level) + ".exe";
    ASSERT_EQ(box.Run("build --stub stub.exe --manifest manifest.txt --out " + out +
                      " --level " + std::to_string(level)).code, 0);
    EXPECT_EQ(box.Reader(out + " --stub stub.exe --expect manifest.txt").code, 0);
    EXPECT_EQ(box.Run("verify " + out).code, 0);
  }
  EXPECT_LT(box.Read("l9.exe").size(), box.Read("l0.exe").size());
}

TEST(Packer, ListShowsEveryEntry) {
  Sandbox box;
  box.Write("stub.exe", programimage::ProgramImage(1000, 'S'));
  box.Write("a.txt", "123456789");
  box.Write("e", "");
  box.Write("m.txt", Utf8(u8"C:\\Vantorel\\a.txt\ta.txt\nC:\\Vantorel\\D\u00c9MO\\e\te\n"));
  ASSERT_EQ(box.Run("build --stub stub.exe --manifest m.txt --out s.exe").code, 0);
  Result list = box.Run("list s.exe");
  EXPECT_EQ(list.code, 0);
  // The compressed size of a.txt is worked out from the file size instead of being written down,
  // so another zlib may pack it differently. What is taken off is the trailer (348), the stub
  // (1000), two entry headers (532 each) and the 8 bytes of an empty zlib stream: 2 of header, 2
  // of an empty block and 4 of Adler-32.
  uint32_t first = static_cast<uint32_t>(box.Read("s.exe").size() - 348 - 1000 - 2 * 532 - 8);
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "payload start: 1000\n"
                "entries: 2\n"
                "    #  uncompressed    compressed  CRC-32    stored path\n"
                "    1             9  %12u  CBF43926  C:\\Vantorel\\a.txt\n"
                "    2             0             8  00000000  C:\\Vantorel\\D%sMO\\e\n",
                first, Utf8(u8"\u00c9"));
  // The whole output is compared, so the column widths count too. CBF43926 is the well-known
  // CRC-32 of "123456789", and the stored path with its accented letter comes back as UTF-8.
  EXPECT_EQ(list.out, expected);
}

// Every refusal: one line on stderr, a non-zero exit, no output and no temporary file left, an
// existing output untouched.
TEST(Packer, RefusalsLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::function<void(Sandbox&)> setup;  // after a valid stub, file and manifest exist
    std::string args;                     // empty: the standard build command
    int code;
    std::string message;
  };
  // The output goes to a folder of its own that holds nothing but the previous installer, so a
  // leftover file of whatever name is noticed there.
  const std::string build = "build --stub stub.exe --manifest m.txt --out out/setup.exe";
  // Makes a setup step that replaces the manifest. The inner lambda copies the text, because the
  // parameter is gone by the time the step runs.
  auto manifest = [](std::string text) { return [text](Sandbox& b) { b.Write("m.txt", text); }; };
  // The expected code separates two kinds of refusal: 2 for a command line that cannot be
  // understood, 1 for inputs or an output that cannot be used. Most messages begin with the
  // manifest name and line, and blank and comment lines count: in "# c", an empty line, then the
  // bad line, the error is told at m.txt:3.
  const Case cases[] = {
      {"missing source", manifest("C:\\a\tfile.txt\nC:\\b\tmissing.txt\n"), "", 1,
       "m.txt:2: cannot read source missing.txt"},
      {"source is a folder", manifest("C:\\a\tout\n"), "", 1, "is a folder"},
      {"empty stored path", manifest("\tfile.txt\n"), "", 1, "m.txt:1: empty stored path"},
      {"stored path of 260 bytes", manifest(std::string(260, 'x') + "\tfile.txt\n"), "", 1,
       "260 bytes"},
      {"character outside Windows-1252", manifest(Utf8(u8"C:\\\u0416\tfile.txt\n")), "", 1, "U+0416"},
      {"line without TAB", manifest("# c\n\nC:\\a file.txt\n"), "", 1, "m.txt:3: expected"},
      {"file of 4 GiB",
       [](Sandbox& b) {
         b.Write("m.txt", "C:\\a\tfile.txt\nC:\\huge\thuge.bin\n");
         b.Write("huge.bin", "");
         // 4 GiB is one more than the largest value a 32-bit size field can hold. Resizing sets
         // the length without writing the data, so the case stays quick.
         fs::resize_file(b.Path("huge.bin"), uint64_t{1} << 32);
       },
       "", 1, "m.txt:2: huge.bin: file of 4 GiB or more"},
      {"installer reaching 2 GiB",
       // Stub, one header and the trailer come to exactly 2 GiB: refused before any copying.
       [](Sandbox& b) { fs::resize_file(b.Path("stub.exe"), (uint64_t{1} << 31) - 532 - 348); },
       "", 1, "would reach 2 GiB"},
      {"stub already carrying a payload",
       [](Sandbox& b) {
         std::string stub = b.Read("stub.exe");
         // A default trailer is enough: put at the end of the stub, it makes the stub look like an
         // installer that was already built.
         auto trailer = payload::SerializeTrailer({});
         b.Write("stub.exe", stub + std::string(trailer.begin(), trailer.end()));
       },
       "", 1, "already carries a payload"},
      // Not regular files: opening a FIFO for reading would wait for a writer forever.
      {"source is a FIFO",
       [](Sandbox& b) {
         // Inside a lambda an ASSERT returns from the lambda alone. If the FIFO cannot be made,
         // the failure is recorded and the case still goes on to run the packer.
         ASSERT_EQ(::mkfifo(b.Path("pipe").c_str(), 0600), 0);
         b.Write("m.txt", "C:\\a\tfile.txt\nC:\\b\tpipe\n");
       },
       "", 1, "m.txt:2: source pipe is not a regular file"},
      {"FIFO inside a folder source",
       [](Sandbox& b) {
         b.Write("d/a.txt", "a");
         b.Write("d/sub/z.txt", "z");
         ASSERT_EQ(::mkfifo(b.Path("d/sub/pipe").c_str(), 0600), 0);
         // The source is a folder, so the packer has to walk it. The pipe sits one level down,
         // next to a regular file, and the message must give its path below the folder.
         b.Write("m.txt", "C:\\a\tfile.txt\nC:\\d\td/\n");
       },
       "", 1, "m.txt:2: source d/sub/pipe is not a regular file"},
      // Links inside a folder source are followed; one back to a folder the walk is inside
      // would never end.
      {"link inside a folder source back to it",
       [](Sandbox& b) {
         b.Write("d/a.txt", "a");
         b.Write("d/sub/z.txt", "z");
         // A relative link is resolved from the folder that holds it, so ".." in d/sub leads to d,
         // the folder the walk started from.
         fs::create_symlink("..", b.Path("d/sub/up"));
         b.Write("m.txt", "C:\\a\tfile.txt\nC:\\d\td/\n");
       },
       "", 1, "m.txt:2: source d/sub/up links back to d, a folder it is inside"},
      {"links from a folder source and back through a folder outside it",
       [](Sandbox& b) {
         b.Write("d/x/a.txt", "a");
         b.Write("y/b.txt", "b");
         // Neither link points at its own parent. The walk goes d/x, then to-y into y, then to-x
         // back into d/x, which it has not left yet. Noticing this takes the real folders and not
         // the names, since the path d/x/to-y/to-x repeats none.
         fs::create_symlink("../../y", b.Path("d/x/to-y"));
         fs::create_symlink("../d/x", b.Path("y/to-x"));
         b.Write("m.txt", "C:\\d\td/\n");
       },
       "", 1, "m.txt:1: source d/x/to-y/to-x links back to d/x, a folder it is inside"},
      {"stub is a FIFO",
       [](Sandbox& b) {
         // mkfifo fails on a name that exists, so the ordinary stub has to go first.
         fs::remove(b.Path("stub.exe"));
         ASSERT_EQ(::mkfifo(b.Path("stub.exe").c_str(), 0600), 0);
       },
       "", 1, "stub stub.exe is not a regular file"},
      {"source is a device", manifest("C:\\a\t/dev/zero\n"), "", 1, "not a regular file"},
      {"stub without PE headers", [](Sandbox& b) { b.Write("stub.exe", "MZ" + Random(5000, 2)); },
       "", 1, "stub stub.exe is not a Windows program"},
      {"stub shorter than its headers say",
       [](Sandbox& b) { b.Write("stub.exe", Stub(9000, 2).substr(0, 5000)); }, "", 1,
       "is cut short: its headers give 9000 bytes"},
      {"stored path breaking the rule", manifest("# c\nC:\\a\\..\\..\\x.dll\tfile.txt\n"), "", 1,
       "m.txt:2: stored path \"C:\\a\\..\\..\\x.dll\" is refused"},
      {"relative stored path", manifest("Glimfold.exe\tfile.txt\n"), "", 1,
       "m.txt:1: stored path \"Glimfold.exe\" is refused: not an absolute drive path"},
      {"duplicate stored path, letter case aside",
       manifest("C:\\P\\a.txt\tfile.txt\nc:\\p\\A.TXT\tfile.txt\n"), "", 1,
       "m.txt:2: stored path \"c:\\p\\A.TXT\" is stored already by line 1"},
      {"empty manifest", manifest("# nothing yet\n"), "", 1, "m.txt: no entries"},
      {"output is the stub", nullptr,
       "build --stub out/setup.exe --manifest m.txt --out out/../out/setup.exe", 1, "is the stub"},
      {"output is a source", manifest("C:\\a\tout/setup.exe\n"), "", 1, "the output is this source"},
      {"missing stub", nullptr, "build --stub nostub.exe --manifest m.txt --out out/setup.exe", 1,
       "nostub.exe"},
      {"missing manifest", nullptr, "build --stub stub.exe --manifest no.txt --out out/setup.exe",
       1, "no.txt"},
      {"missing output folder", nullptr,
       "build --stub stub.exe --manifest m.txt --out nofolder/setup.exe", 1, "nofolder"},
      {"level 10", nullptr, build + " --level 10", 2, "--level takes a number from 0 to 9"},
      {"jobs 0", nullptr, build + " --jobs 0", 2, "--jobs takes a number"},
      {"unknown option", nullptr, build + " --fast", 2, "unknown option \"--fast\""},
      {"no --out", nullptr, "build --stub stub.exe --manifest m.txt", 2, "build needs --out"},
      {"option without value", nullptr, "build --stub stub.exe --manifest", 2, "needs a value"},
      {"unknown command", nullptr, "pack", 2, "unknown command"},
      {"list without file", nullptr, "list", 2, "list takes one installer file"},
  };
  // A new sandbox for each case, so that a FIFO, a link or a changed stub does not carry over into
  // the next one. Setup runs after the valid files exist and alters just what the case is about.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.Write("stub.exe", Stub(5002, 2));
    box.Write("file.txt", Text(100000));
    box.Write("m.txt", "C:\\a\tfile.txt\n");
    box.Write("out/setup.exe", "previous installer");
    // A case with a nullptr setup holds an empty std::function, and calling one throws.
    if (c.setup) c.setup(box);
    Result r = box.Run(c.args.empty() ? build : c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Exactly one line end, so a refusal may not print a second message or a usage text after the
    // first.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The old installer must survive byte for byte, and the listing below must show nothing beside
    // it. Together they rule out a build that writes over the output before it knows it will
    // succeed.
    EXPECT_EQ(box.Read("out/setup.exe"), "previous installer");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(box.Path("out"))) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"setup.exe"});
  }
}

// Patches an installer's bytes in place.
void Patch(const Sandbox& box, const std::string& name, uint64_t offset, const std::string& bytes) {
  // Opening for reading as well as writing keeps the content; with `out` alone the file would be
  // emptied first. Bytes are overwritten and none are inserted, so later offsets stay valid.
  std::fstream f(box.Path(name), std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes zlib cannot shrink, made quickly.
std::string Noise(size_t n) {
  std::string s(n, '\0');
  // The start value must not be zero: each step combines x with shifts of itself, so zero would
  // give zero for ever.
  uint32_t x = 2463534242u;
  // Four bytes at a time; when n is not a multiple of 4 the last n % 4 bytes stay zero. For 13 MiB
  // + 5 that is one byte.
  for (size_t i = 0; i + 4 <= n; i += 4) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    std::memcpy(&s[i], &x, 4);
  }
  return s;
}

// Interrupted in the middle of a build (SIGINT, SIGTERM), the packer removes its temporary output.
// Its progress line goes to a terminal whose output is suspended (as Ctrl+S does), so the packer
// stops at its first progress line with the temporary output open and cannot finish before the
// signal, however busy the machine.
TEST(Packer, InterruptLeavesNothingBehind) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    Sandbox box;
    box.Write("stub.exe", Stub(5000, 4));
    box.Write("noise.bin", Noise(16u << 20));  // enough for a progress line
    box.Write("m.txt", "C:\\P\\noise.bin\tnoise.bin\n");
    fs::create_directories(box.Path("out"));
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    // The other side cannot be opened until grantpt and unlockpt have run.
    int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    int screen = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(screen, 0);
    // From here on a write to `screen` blocks. This side is suspended before the fork, so the
    // packer cannot get a line out first.
    ASSERT_EQ(tcflow(screen, TCOOFF), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Only stderr goes to the suspended terminal. _exit leaves at once, without running the exit
      // handlers or flushing the buffers copied from the test process; 98 and 99 show in the
      // status which step failed.
      if (chdir(box.root.c_str()) != 0 || dup2(screen, 2) < 0) _exit(99);
      // Started directly and not through a shell, so `pid` is the packer itself: the signal
      // reaches it, and the status tells how it ended.
      execl(CW_PACK_EXE, CW_PACK_EXE, "build", "--stub", "stub.exe", "--manifest", "m.txt", "--out",
            "out/setup.exe", static_cast<char*>(nullptr));
      _exit(98);
    }
    // Once the temporary output is there, an interrupt finds the packer ready to remove it.
    int status = 0;
    bool started = false;
    // With WNOHANG, waitpid gives 0 while the child runs. If the packer ends early the loop stops
    // with `started` false and the child already collected. Once `started` is true no further
    // waitpid is made here, so `pid` still belongs to the packer when it is signalled.
    while (!started && waitpid(pid, &status, WNOHANG) == 0) {
      // The folder was made empty, so whatever appears in it is the packer's output, under any
      // temporary name.
      started = !fs::is_empty(box.Path("out"));
      if (!started) usleep(2000);
    }
    if (started) {
      kill(pid, signal);
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    // Both ends stay open until the packer is gone, since closing the master side earlier would
    // end its blocked write. They are closed before the assertion below, which may leave the test.
    close(screen);
    close(terminal);
    ASSERT_TRUE(started) << "the packer ended before its output appeared, status " << status;
    // The packer has to die of the signal itself and not exit with a code of its own, so that a
    // calling shell or script can see it was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_TRUE(fs::is_empty(box.Path("out")));
  }
}

TEST(Packer, VerifyNamesEachBadEntry) {
  Sandbox box;
  box.Write("stub.exe", programimage::ProgramImage(4000, 'S'));
  box.Write("a", Text(50000));
  box.Write("b", Random(30000, 3));
  box.Write("c", Text(10));
  box.Write("m.txt", "C:\\P\\a\ta\nC:\\P\\b\tb\nC:\\P\\c\tc\n");
  ASSERT_EQ(box.Run("build --stub stub.exe --manifest m.txt --out good.exe").code, 0);
  std::string good = box.Read("good.exe");
  // Reads the header at an offset of the good installer. The case offsets are computed from these
  // headers, because compressed sizes depend on the zlib in use.
  auto header = [&](uint64_t at) { return payload::ParseEntryHeader(
                                       reinterpret_cast<const uint8_t*>(good.data() + at)); };
  // The payload begins where the 4000-byte stub ends. Each later entry is found from the one
  // before it by its compressed size.
  uint64_t first = 4000, second = payload::NextEntryOffset(first, header(first).compressed_size);
  uint64_t third = payload::NextEntryOffset(second, header(second).compressed_size);

  struct Case {
    const char* name;
    uint64_t offset;  // from the start; past the size: cut the file to `offset`
    std::string bytes;
    std::vector<std::string> lines;  // expected in the output
  };
  // Offsets used here, from the start of an entry: stored path 0, compressed size 520,
  // uncompressed size 524, CRC-32 528, stream 532. The trailer is the last 348 bytes, with the
  // entry count at 332 and the payload start at 344. Numbers are little-endian, so "\x05" over the
  // low byte of the count turns 3 into 5. Strings that need a zero byte inside are built with a
  // length, since a plain literal would end at it.
  const Case cases[] = {
      {"corrupt data of entry 2", second + 532 + 100, "\xFF\x00\xFF", {"entry 2 C:\\P\\b: "}},
      {"CRC of entry 1", first + 528, "\x01\x02\x03\x04", {"entry 1 C:\\P\\a: CRC-32 mismatch"}},
      {"uncompressed size of entry 3", third + 524, "\x09", {"entry 3 C:\\P\\c: stream yields more"}},
      {"count past the entries", good.size() - 348 + 332, "\x05",
       {"entry 4: header at offset", "bad: 2 of 5 entries failed"}},
      {"trailer signature", good.size() - 348 + 1, "c", {"no payload trailer"}},
      {"stored path climbing out", second, std::string("C:\\P\\..\\b\0", 10),
       {"entry 2 C:\\P\\..\\b: stored path refused (holds a name \".\" or \"..\"); the installer "
        "installs nothing from here on, 2 entries", "bad: 2 of 3 entries failed"}},
      // A stored path that is not text is shown byte for byte, so the vendor sees what is there.
      {"control character in a stored path", third + 4, "\x07",
       {"entry 3 \\x43\\x3A\\x5C\\x50\\x07\\x63: stored path refused (holds a control "
        "character)"}},
      {"header bytes of no entry read as a path", third, std::string("x\xDA\xED\xC9\xB1\x09\x80" "0\0", 9),
       {"entry 3 \\x78\\xDA\\xED\\xC9\\xB1\\x09\\x80\\x30: stored path refused (not an "
        "absolute drive path"}},
      {"a printable refused path stays text", third, std::string("C:\\P\\a?\0", 7),
       {"entry 3 C:\\P\\a?: stored path refused"}},
      {"payload start 0", good.size() - 348 + 344, std::string(4, '\0'),
       {"damaged, the installer will not start: the payload start lies inside the program image",
        "bad: the installer file is damaged"}},
      {"payload start past the trailer", good.size() - 348 + 344, "\xFF\xFF\xFF\x7F",
       {"the payload start lies past the trailer"}},
      {"more entries counted than headers fit", good.size() - 348 + 332, "\xFF\xFF\x00\x00",
       {"the entry count's headers alone do not fit"}},
      {"two entries for one path", third + 5, "B",
       {"entry 3 C:\\P\\B: the same stored path as entry 2 (letter case aside)"}},
      {"entries left over", good.size() - 348 + 332, "\x02",
       {"damaged after entry 2: the entries end at offset", "bad: the installer file is damaged"}},
      // The installer starts with no entries counted, and tells the entries it holds as damage.
      {"no entries counted over three", good.size() - 348 + 332, std::string(1, '\0'),
       {"damaged after entry 0: the entries end at offset 4000,", "bad: the installer file is damaged"}},
      {"a negative count over three", good.size() - 348 + 332, std::string("\xFF\xFF\xFF\xFF", 4),
       {"damaged after entry 0: the entries end at offset 4000,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The good bytes are written again before every patch, so each case holds one fault.
    box.Write("bad.exe", good);
    Patch(box, "bad.exe", c.offset, c.bytes);
    Result r = box.Run("verify bad.exe");
    EXPECT_EQ(r.code, 1);
    for (const std::string& line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  }
  // The last entry's size short by 10 bytes: its stream is cut and the walk ends before the trailer.
  box.Write("bad.exe", good);
  // The walk now finds the end of entry 3 ten bytes before the trailer, so one wrong field has to
  // be told twice: as a bad stream and as entries that do not end where they should.
  const uint32_t third_size = header(third).compressed_size - 10;
  std::string size_bytes(4, '\0');
  payload::WriteU32(reinterpret_cast<uint8_t*>(size_bytes.data()), third_size);
  Patch(box, "bad.exe", third + 520, size_bytes);
  Result walk = box.Run("verify bad.exe");
  EXPECT_NE(walk.out.find("entry 3 C:\\P\\c: "), std::string::npos) << walk.out;
  EXPECT_NE(walk.out.find("damaged after entry 3"), std::string::npos) << walk.out;
  // List walks as the installer does: it stops at a refused stored path, the entry shown.
  box.Write("bad.exe", good);
  // The path is ten bytes with its closing zero, which hides the rest of the old one.
  Patch(box, "bad.exe", second, std::string("C:\\P\\..\\b\0", 10));
  Result list = box.Run("list bad.exe");
  EXPECT_EQ(list.code, 1);
  // The refused entry is still printed on stdout, while the reason goes to stderr.
  EXPECT_NE(list.out.find("  C:\\P\\..\\b\n"), std::string::npos) << list.out;
  EXPECT_NE(list.err.find("entry 2's stored path is refused (holds a name"), std::string::npos)
      << list.err;
  // Four bytes cannot hold the 348-byte trailer, so this must be told before anything is read back
  // from the end of the file.
  box.Write("short.exe", "tiny");
  EXPECT_NE(box.Run("verify short.exe").out.find("too short"), std::string::npos);
  EXPECT_EQ(box.Run("verify good.exe").code, 0);

  // A signed installer is told signed first, whether its payload is good or so damaged that the
  // installer would not start.
  auto sign = [](std::string s) { return programimage::Signed(std::move(s), 0); };
  const std::string signed_line = "signed: a certificate table of 64 bytes follows the payload\n";
  box.Write("signed.exe", sign(good));
  Result good_signed = box.Run("verify signed.exe");
  EXPECT_EQ(good_signed.code, 0);
  std::string notes;
  // C:\P lies outside the default folder, so each of the three entries gets a note even though the
  // installer is good. Notes do not change the exit code.
  for (const char* entry : {"1 C:\\P\\a", "2 C:\\P\\b", "3 C:\\P\\c"})
    notes += std::string("entry ") + entry + ": note: stored outside the default folder: with another "
             "installation folder it goes to the system folder\n";
  EXPECT_EQ(good_signed.out, signed_line + notes + "ok: 3 entries verified\n");
  std::string no_start = good;
  no_start.replace(good.size() - 348 + 344, 4, std::string(4, '\0'));  // payload start 0
  box.Write("signed.exe", sign(no_start));
  Result bad_signed = box.Run("verify signed.exe");
  EXPECT_EQ(bad_signed.code, 1);
  // rfind with position 0 can match only at the very start, so this is a test for "begins with".
  EXPECT_EQ(bad_signed.out.rfind(signed_line, 0), 0u) << bad_signed.out;
  EXPECT_NE(bad_signed.out.find("the installer will not start"), std::string::npos) << bad_signed.out;

  // Grown after signing: a trailer inside the table (as the end of the file), or after it. Both
  // are told signed and damaged, whatever the trailer at the end says.
  const std::string trailer_at_end = good.substr(good.size() - 348);
  struct Grown {
    const char* name;
    std::string bytes;
    const char* fault;
  } grown[] = {
      {"grown table", programimage::GrownTable(sign(good), std::string(536, '\x30') + trailer_at_end),
       "a payload trailer lies inside or after the certificate table"},
      {"trailer after the table", sign(good) + trailer_at_end,
       "a payload trailer lies inside or after the certificate table"},
      {"table not ending the file", sign(good) + std::string(8, '\0'),
       "the certificate table does not end the file"},
  };
  for (const Grown& g : grown) {
    SCOPED_TRACE(g.name);
    box.Write("grown.exe", g.bytes);
    // The common start of the message, up to the table's size, which is left out because it
    // differs between the cases.
    const std::string damage = "grown.exe: signed but damaged, the installer will not start: " +
                               std::string(g.fault) + " (a certificate table of ";
    Result verify = box.Run("verify grown.exe");
    EXPECT_EQ(verify.code, 1);
    EXPECT_EQ(verify.out.rfind(damage, 0), 0u) << verify.out;
    EXPECT_NE(verify.out.find("\nbad: the installer file is damaged\n"), std::string::npos) << verify.out;
    Result list = box.Run("list grown.exe");
    EXPECT_EQ(list.code, 1);
    // List refuses before it prints a line: the fault goes to stderr, while verify tells the same
    // one on stdout.
    EXPECT_EQ(list.out, "");
    EXPECT_NE(list.err.find(damage), std::string::npos) << list.err;
  }
}


TEST(Segments, SizeIsFixedByTheEntrysSizeAlone) {
  constexpr uint64_t kMiB = 1 << 20;
  struct Case {
    uint64_t size;
    uint32_t segment_size;  // 0: one stream
  };
  // The values follow one rule: the smallest whole number of MiB, at least 4, that needs no more
  // than 63 segments. For 400000000 bytes, 6 MiB would take 64, so it is 7. For the largest 32-bit
  // size, 63 segments of 65 MiB reach just 4095 MiB, so it is 66.
  const Case cases[] = {
      {0, 0},
      {4 * kMiB, 0},
      {4 * kMiB + 1, 4 * kMiB},
      {252 * kMiB, 4 * kMiB},  // 63 segments of 4 MiB
      {252 * kMiB + 1, 5 * kMiB},
      {400000000, 7 * kMiB},
      {(uint64_t{1} << 32) - 1, 66 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(pack::SegmentSize(c.size), c.segment_size);
    std::vector<pack::Piece> pieces = pack::PlanPieces({c.size});
    if (c.segment_size == 0) {
      ASSERT_EQ(pieces.size(), 1u);
      // Zero marks a piece that is a whole stream of its own. Even an empty entry gets one such
      // piece, since it still needs a stream.
      EXPECT_EQ(pieces[0].segments, 0u);
      continue;
    }
    ASSERT_GE(pieces.size(), 2u);
    ASSERT_LE(pieces.size(), 63u);
    uint64_t covered = 0;
    for (const pack::Piece& piece : pieces) {
      // Pieces must follow one another without a gap or an overlap, and each carries the total
      // count. The running sum proves both and ends at the entry's size.
      EXPECT_EQ(piece.offset, covered);
      EXPECT_EQ(piece.segments, pieces.size());
      covered += piece.size;
    }
    EXPECT_EQ(covered, c.size);
    // The first piece shows the full segment size; the last one may be shorter.
    EXPECT_EQ(pieces.front().size, c.segment_size);
  }
}

// The installer's view of a segmented entry: its header and stream as the file holds them.
struct Entry {
  payload::EntryHeader header;
  payload::SegmentTableParse segments;
  std::string stream;
};
Entry EntryAt(const std::string& installer, uint64_t offset) {
  // Offsets are not checked against the file's size, so callers pass the start of an entry they
  // know to be there.
  const auto* bytes = reinterpret_cast<const uint8_t*>(installer.data());
  Entry e;
  e.header = payload::ParseEntryHeader(bytes + offset);
  e.segments = payload::ParseSegmentTable(bytes + offset);
  e.stream = installer.substr(offset + payload::kEntryHeaderSize, e.header.compressed_size);
  return e;
}

// Raw-inflates `deflated` on its own; `ended` tells whether it closed the deflate stream.
std::string InflateRaw(const std::string& deflated, bool& ended) {
  z_stream z{};
  // Negative window bits select raw deflate, without the zlib header and checksum. The window
  // starts empty, so a segment that refers back to data of the one before it fails here.
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  // 8 MiB is room for any 4 MiB segment in a single inflate call. If the output did not fit, input
  // would be left over and the check on avail_in would fail.
  std::string out(8 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  z.avail_in = static_cast<uInt>(deflated.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  // A segment in the middle of the stream ends without a final block and gives Z_OK; the last one
  // gives Z_STREAM_END. Requiring all input to be used also means that a segment's range may not
  // take in the checksum that follows the last block.
  int r = inflate(&z, Z_SYNC_FLUSH);
  ended = r == Z_STREAM_END;
  EXPECT_TRUE(r == Z_OK || r == Z_STREAM_END) << r;
  EXPECT_EQ(z.avail_in, 0u);
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return out;
}

// An entry above 4 MiB: independently deflated segments in one standard zlib stream, the same
// bytes for any number of jobs, listed with its table and verified; entries up to 4 MiB stay one
// stream without a table.
TEST(Segments, BigEntryIsSegmentedInOneStandardStream) {
  Sandbox box;
  box.Write("stub.exe", Stub(5000, 5));
  const size_t size = (13u << 20) + 5;  // 4 segments of 4 MiB, the last of 1 MiB + 5
  std::string content = Noise(size);
  // The text covers 3 MiB to 9 MiB and so crosses the segment borders at 4 and 8 MiB. Text repeats
  // itself, which would tempt a compressor that keeps its window to refer back over a border.
  content.replace(3u << 20, 6u << 20, Text(6u << 20));  // a part deflate shrinks
  box.Write("disc.iso", content);
  box.Write("small.txt", Text(4u << 20));
  box.Write("m.txt", "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso\\disc.iso\tdisc.iso\n"
                     "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\small.txt\tsmall.txt\n");
  for (int level : {0, 6}) {
    SCOPED_TRACE(level);
    std::string first;
    for (int jobs : {1, 3, 8}) {
      Result r = box.Run("build --stub stub.exe --manifest m.txt --out s.exe --level " +
                         std::to_string(level) + " --jobs " + std::to_string(jobs));
      ASSERT_EQ(r.code, 0) << r.err;
      // The build with one job sets the reference, separately for each level.
      if (first.empty()) first = box.Read("s.exe");
      EXPECT_TRUE(box.Read("s.exe") == first) << "other bytes with --jobs " << jobs;
    }
    Entry big = EntryAt(first, 5000);
    ASSERT_TRUE(big.segments.table) << big.segments.unsound;
    const payload::SegmentTable& table = *big.segments.table;
    EXPECT_EQ(table.segment_size, 4u << 20);
    ASSERT_EQ(table.count(), 4u);
    EXPECT_EQ(big.header.uncompressed_size, size);
    // The checksum covers the whole file and not a segment, so segments deflated apart must still
    // add up to one CRC-32.
    EXPECT_EQ(big.header.stored_crc,
              crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(size)));
    // Any zlib reader inflates it whole (Adler-32 included)...
    std::string whole(size, '\0');
    uLongf whole_size = size;
    // uncompress succeeds only if the stream is complete and fits the buffer, so this covers the
    // joins between segments and the end of the stream.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&whole[0]), &whole_size,
                         reinterpret_cast<const Bytef*>(big.stream.data()), big.stream.size()),
              Z_OK);
    EXPECT_TRUE(whole_size == size && whole == content);
    // ...and each segment inflates on its own to its part of the file.
    for (uint32_t k = 0; k < table.count(); ++k) {
      SCOPED_TRACE(k);
      payload::Segment seg = table.At(k, big.header.compressed_size, big.header.uncompressed_size);
      bool ended = false;
      std::string part = InflateRaw(
          big.stream.substr(seg.compressed_begin, seg.compressed_end - seg.compressed_begin), ended);
      // Just the last segment may close the deflate stream; an earlier one doing so would make an
      // ordinary reader stop there and lose the rest.
      EXPECT_EQ(ended, k + 1 == table.count());
      EXPECT_TRUE(part == content.substr(seg.uncompressed_begin, seg.uncompressed_size));
    }
    // The entry of exactly 4 MiB is one stream, as before tables.
    Entry small = EntryAt(first, 5000 + payload::kEntryHeaderSize + big.header.compressed_size);
    EXPECT_FALSE(small.segments.tagged());
    // The bytes where a table would be are all zero, so nothing there can be mistaken for one.
    EXPECT_EQ(std::string(first, 5000 + payload::kEntryHeaderSize + big.header.compressed_size +
                                     payload::kSegmentTableAt, payload::kSegmentTableSize),
              std::string(payload::kSegmentTableSize, '\0'));

    Result list = box.Run("list s.exe");
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("Iso\\disc.iso\n       segments: 4 of 4194304 bytes\n"),
              std::string::npos) << list.out;
    // Three heading lines, one line for each of the two entries and one more for the segments of
    // the big one make six; a segments line under small.txt would make seven.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 6) << list.out;
    Result verify = box.Run("verify s.exe");
    EXPECT_EQ(verify.code, 0) << verify.out;
    EXPECT_EQ(verify.out, "ok: 2 entries verified\n");
    EXPECT_EQ(box.Reader("s.exe --stub stub.exe --expect m.txt").out, "ok: 2 entries\n");
  }
}

// Verify holds a table to the stream: the installer takes one that does not hold for damage.
TEST(Segments, VerifyTellsATableThatDoesNotMatchTheStream) {
  Sandbox box;
  box.Write("stub.exe", Stub(5000, 6));
  box.Write("disc.iso", Noise(8u << 20) + Text((3u << 20) + 7));  // 3 segments of 4 MiB
  box.Write("m.txt", "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso\\disc.iso\tdisc.iso\n");
  ASSERT_EQ(box.Run("build --stub stub.exe --manifest m.txt --out good.exe --level 1").code, 0);
  const std::string good = box.Read("good.exe");
  Entry e = EntryAt(good, 5000);
  ASSERT_TRUE(e.segments.table);
  // The true starts come from the good file, so the faults below can be placed relative to them
  // whatever zlib produced.
  const std::vector<uint32_t> starts = e.segments.table->starts;
  ASSERT_EQ(starts.size(), 3u);
  auto u32 = [](uint32_t v) {
    std::string b(4, '\0');
    payload::WriteU32(reinterpret_cast<uint8_t*>(&b[0]), v);
    return b;
  };
  const uint64_t table = 5000 + payload::kSegmentTableAt;
  const std::string entry = "entry 1 C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso\\disc.iso: ";
  struct Case {
    const char* name;
    uint64_t offset;
    std::string bytes;
    std::string line;  // empty: verify finds nothing
  };
  // Fields of the table used here: tag at 0, segment size at 4, count at 8, then the starts from
  // segment 1 on, so that start k lies at 8 + 4 * k. "Unsound" faults show in the table's numbers
  // alone; "does not match" faults show when the stream is inflated. 4 MiB + 4096 still gives 3
  // segments for 11 MiB + 7 bytes, so only the stream gives it away.
  const Case cases[] = {
      {"segment 1 a byte late", table + 12, u32(starts[1] + 1),
       entry + "segment table does not match the stream: segment 1 does not inflate on its own"},
      {"segment 1 a byte early", table + 12, u32(starts[1] - 1),
       entry + "segment table does not match the stream: segment "},
      {"segment 2 inside segment 1", table + 16, u32(starts[1] + 1000),
       entry + "segment table does not match the stream: segment 1 "},
      {"segment size that fits the count but not the stream", table + 4, u32((4u << 20) + 4096),
       entry + "segment table does not match the stream: segment 0 inflates to 4194304 bytes, "
               "not 4198400"},
      {"segments out of order", table + 12, u32(starts[2]) + u32(starts[1]),
       entry + "segment table unsound: segment 2 starts at"},
      {"count lying about the size", table + 8, u32(4), entry + "segment table unsound: "},
      {"start past the stream", table + 16, u32(e.header.compressed_size),
       entry + "segment table unsound: segment 2 starts at"},
      // Without its tag the field is no table: the installer inflates the stream whole.
      {"tag gone", table, std::string(4, '\0'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box.Write("bad.exe", good);
    Patch(box, "bad.exe", c.offset, c.bytes);
    Result r = box.Run("verify bad.exe");
    if (c.line.empty()) {
      EXPECT_EQ(r.code, 0) << r.out;
      continue;
    }
    EXPECT_EQ(r.code, 1);
    // Found at 0, so the fault is the first thing verify says about the file.
    EXPECT_EQ(r.out.find(c.line), 0u) << r.out;
    EXPECT_NE(r.out.find("bad: 1 of 1 entries failed"), std::string::npos) << r.out;
    // List does not refuse an installer because of its table, not even an unsound one.
    EXPECT_EQ(box.Run("list bad.exe").code, 0);
  }
  // A damaged stream is told as a stream, whatever its table.
  box.Write("bad.exe", good);
  // Starts count from the beginning of the stream, so the header size is added; 100 bytes further
  // on lies well inside the data of segment 1. The sound table must not draw the blame.
  Patch(box, "bad.exe", 5000 + payload::kEntryHeaderSize + starts[1] + 100, "\xFF\xFF\xFF\xFF");
  Result r = box.Run("verify bad.exe");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out.find(entry + "corrupt zlib stream"), 0u) << r.out;
}

// A source far larger than the pieces in flight: read and written in segments, a sparse file so
// that the test stays quick.
TEST(Segments, LargeSparseSourceStreams) {
  Sandbox box;
  box.Write("stub.exe", Stub(5000, 7));
  const uint64_t size = (uint64_t{300} << 20) - 5;  // 60 segments of 5 MiB
  {
    std::ofstream f(box.Path("disc.iso"), std::ios::binary);
    // The text is 16 bytes long, so the last write ends exactly at `size` and gives the file its
    // length. The gaps between read as zeros. The inner scope closes the file before its size is
    // checked and the packer reads it.
    for (uint64_t at : {uint64_t{0}, uint64_t{77} << 20, size - 16}) {
      f.seekp(static_cast<std::streamoff>(at));
      f << "Glimmerfold DEMO";
    }
  }
  ASSERT_EQ(fs::file_size(box.Path("disc.iso")), size);
  box.Write("m.txt", "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso\\disc.iso\tdisc.iso\n");
  Result r = box.Run("build --stub stub.exe --manifest m.txt --out s.exe --level 1 --jobs 4");
  ASSERT_EQ(r.code, 0) << r.err;
  Result list = box.Run("list s.exe");
  // 63 segments of 4 MiB hold 252 MiB, too little for this file, so the segment size rises to 5
  // MiB; 300 / 5 = 60, with the last segment 5 bytes short.
  EXPECT_NE(list.out.find("       segments: 60 of 5242880 bytes\n"), std::string::npos) << list.out;
  Result verify = box.Run("verify s.exe");
  EXPECT_EQ(verify.out, "ok: 1 entries verified\n");
}

// What verify notes of entries stored outside the default folder: where another installation
// folder puts them. Entries under it (letter case aside) keep their place and get no note.
TEST(Packer, VerifyNotesWhereAnotherFolderPutsAnEntry) {
  Sandbox box;
  box.Write("stub.exe", programimage::ProgramImage(3000, 'S'));
  box.Write("f", "Glimmerfold DEMO");
  // The second path is under the default folder in other letter case. The third only begins with
  // the same text: DEMOS is another folder, so a comparison has to end at a separator. The last
  // one is on another drive, for which the note differs.
  const char* paths[] = {
      "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso\\a.iso",
      "c:\\PROGRAM FILES\\vantorel\\glimmerfold demo\\b.txt",
      "C:\\Program Files\\Vantorel\\Glimmerfold DEMOS\\c.txt",
      "C:\\windows\\system32\\kelrun.exe",
      "D:\\Tools\\Glimfold.exe",
  };
  std::string manifest;
  // All entries share one source file; it is the stored paths that must differ.
  for (const char* p : paths) manifest += std::string(p) + "\tf\n";
  box.Write("m.txt", manifest);
  ASSERT_EQ(box.Run("build --stub stub.exe --manifest m.txt --out s.exe").code, 0);
  Result r = box.Run("verify s.exe");
  EXPECT_EQ(r.code, 0) << r.out;
  const std::string system = ": note: stored outside the default folder: with another installation "
                             "folder it goes to the system folder\n";
  // Comparing the whole output also proves that entries 1 and 2 get no note.
  EXPECT_EQ(r.out, std::string("entry 3 ") + paths[2] + system + "entry 4 " + paths[3] + system +
                       "entry 5 " + paths[4] +
                       ": note: stored outside the default folder: with another installation "
                       "folder it goes straight into that folder\n"
                       "ok: 5 entries verified\n");
}

}  // namespace

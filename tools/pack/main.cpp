// cargowrighter-pack: appends a product's files to the installer stub, lists and verifies
// installers. One line per problem on stderr and a non-zero exit: 1 for a refused input or a bad
// installer, 2 for bad options.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "tools/pack/build.h"
#include "tools/pack/console.h"
#include "tools/pack/list_verify.h"

namespace {

constexpr const char kUsage[] =
    "usage:\n"
    "  cargowrighter-pack build --stub extractor.exe --manifest FILE --out setup.exe\n"
    "                           [--level 0-9] [--jobs N]\n"
    "  cargowrighter-pack list setup.exe\n"
    "  cargowrighter-pack verify setup.exe\n"
    "\n"
    "build   writes the stub, one zlib stream per manifest entry, and the trailer.\n"
    "        --level  zlib level, default 6; --jobs  compression threads, default one per core.\n"
    "        The bytes written never depend on --jobs.\n"
    "list    prints the payload start, the entry count and every entry.\n"
    "verify  inflates every entry and checks its sizes and CRC-32; exit 1 when any is bad.\n"
    "\n"
    "manifest (UTF-8), one entry a line, in installer order:\n"
    "  <stored Windows path><TAB><source file>\n"
    "  <stored Windows folder><TAB><source folder>/   every file under the folder, sorted\n"
    "Relative sources are taken from the manifest's folder. Blank lines and lines starting\n"
    "with # are skipped. Stored paths must fit Windows-1252 in under 260 bytes.\n";

// What was written to stdout so far, then `line` on stderr.
void Fail(const std::string& line);

// Not derived from std::exception, so Run can catch it apart from other failures and return 2
// instead of 1.
struct UsageError {
  std::string text;
};

// Holding the output back lets Fail put it out ahead of the error line, so a listing cut short by
// a fault still appears before its message.
std::ostringstream g_out;  // what goes to stdout, written when the command ends

void Fail(const std::string& line) {
  pack::Print(stdout, g_out.str());
  // Emptied because main prints the buffer once more at the end; without this the text would
  // appear twice after a failure.
  g_out.str("");
  pack::Print(stderr, line);
}

int ParseNumber(const std::string& option, const char* value, int low, int high) {
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old error would otherwise count
  // against a good number.
  errno = 0;
  long v = std::strtol(value, &end, 10);
  // An empty value, leftover characters ("6x" stops at the x), overflow and a number outside the
  // range are all refused. The range check comes before the cast, so the cast to int cannot lose
  // anything.
  if (!*value || *end || errno || v < low || v > high)
    throw UsageError{option + " takes a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + value + "\""};
  return static_cast<int>(v);
}

// Goes through the options in any order, then checks that the three required ones were given.
// Build is called only after that, so a usage error leaves no output file behind.
int RunBuild(const std::vector<std::string>& args, std::ostream& out) {
  pack::BuildOptions o;
  bool level_set = false, jobs_set = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps `i` onto the value, and the loop's own increment then moves past it. `a` still refers
    // to the option, which is why messages can go on naming it.
    auto value = [&]() -> const char* {
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      return args[++i].c_str();
    };
    auto once = [&](bool set) {
      if (set) throw UsageError{a + " given twice"};
    };
    if (a == "--stub") {
      // A non-empty path doubles as the "already given" mark, which works because empty values are
      // refused at the end of each round. Level and jobs have no such empty state and need their
      // own flags.
      once(!o.stub.empty());
      o.stub = value();
    } else if (a == "--manifest") {
      once(!o.manifest.empty());
      o.manifest = value();
    } else if (a == "--out") {
      once(!o.out.empty());
      o.out = value();
    } else if (a == "--level") {
      once(level_set);
      level_set = true;
      o.level = ParseNumber(a, value(), 0, 9);
    } else if (a == "--jobs") {
      once(jobs_set);
      jobs_set = true;
      o.jobs = ParseNumber(a, value(), 1, 1024);
    } else {
      throw UsageError{"unknown option \"" + a + "\" for build"};
    }
    // By now `i` stands on the value just taken, so this catches an empty argument such as --stub
    // "".
    if (std::string(args[i]).empty()) throw UsageError{a + " needs a value"};
  }
  if (o.stub.empty()) throw UsageError{"build needs --stub"};
  if (o.manifest.empty()) throw UsageError{"build needs --manifest"};
  if (o.out.empty()) throw UsageError{"build needs --out"};
  // Progress is asked for only when stderr is a console, which keeps it out of redirected logs.
  o.progress = pack::IsConsole(stderr);
  pack::BuildSummary s = pack::Build(o);
  out << "wrote " << o.out << ": " << s.entries << " entries, " << s.uncompressed
            << " bytes of files, installer " << s.installer_size << " bytes, payload start "
            << s.payload_start << "\n";
  return 0;
}


// Takes the arguments by value because it removes the command from the front, leaving only the
// command's own arguments. Exceptions end here as one line and an exit code: 2 for usage, 1 for
// the rest.
int Run(std::vector<std::string> args) {
  try {
    if (args.empty()) throw UsageError{"no command"};
    std::string command = args[0];
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
      g_out << kUsage;
      return 0;
    }
    if (command == "build") return RunBuild(args, g_out);
    if (command == "list" || command == "verify") {
      // A leading dash is refused so that a mistyped option is not taken for a file; a file really
      // named that way can be given as ./-name.
      if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        throw UsageError{command + " takes one installer file"};
      if (command == "list") {
        pack::List(args[0], g_out);
        return 0;
      }
      // A bad installer is a normal result with exit code 1: its fault lines are in `g_out` and go
      // to stdout, not through Fail.
      return pack::Verify(args[0], g_out) ? 0 : 1;
    }
    throw UsageError{"unknown command \"" + command + "\""};
  } catch (const UsageError& e) {
    Fail("cargowrighter-pack: " + e.text + " (see cargowrighter-pack --help)\n");
    return 2;
  } catch (const std::exception& e) {
    Fail(std::string("cargowrighter-pack: ") + e.what() + "\n");
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Every block of 1 MiB or more (a piece's compressed bytes, up to a segment's size) is mapped
  // for itself and given back to the system when freed. Left to glibc, the threshold rises with
  // the first such block freed, and each compression thread's heap then kept the pieces it had
  // held: the peak grew with --jobs (a 768 MiB incompressible file: 59 MB on 2 jobs, 247 MB on
  // 16, 303 MB on 32; 127 and 128 MB with this).
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  int code = Run(pack::Arguments(argc, argv));
  pack::Print(stdout, g_out.str());
  return code;
}

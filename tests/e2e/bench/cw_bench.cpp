// cw_bench SETUP.EXE: times the whole installation of a packed product through the wizard
// against a plain inflater of ours that writes the same entries with big buffers and reads each
// file back once for its CRC-32, then prints both times, the installer's extraction alone (from
// its first product subfolder to its first Programs-menu folder, as seen from outside), their
// ratios, how long the window took at most to answer a message from the click on Next to the
// completion dialog (over the whole installation and in each of its phases), and the installer's
// peak memory. A benchmark, not a test: it prints figures and fails only when something breaks.
// cw_bench --peer SETUP.EXE runs another maker's installer of the same files silently (/S),
// times it from outside, from its start to its end, and counts the files it left in the
// default installation folder.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <zlib.h>

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <new>
#include <vector>

#include "tests/e2e/driver/driver.h"
#include "tests/e2e/scenarios/session.h"

namespace {

using e2e::DriverError;

constexpr DWORD kTrailer = 348, kHeader = 532;
constexpr size_t kBuffer = 1 << 20;  // bytes per read and per inflate output

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return double(to.QuadPart - from.QuadPart) / double(f.QuadPart);
}

int64_t Ticks() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

double TickSeconds(int64_t from, int64_t to) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return double(to - from) / double(f.QuadPart);
}

constexpr DWORD kPingPauseMs = 5;  // a wait is measured to within this

// Watches the installation from outside while it runs: one thread notes when the two folders
// that bracket the extraction appear, the other keeps a message on its way to the main window
// and notes how long each one waited to be handled. The click on Next and the completion
// dialog bracket the whole installation; the two folders cut it into three phases.
struct Watch {
  std::wstring first_folder;     // made just before the first entry is read
  std::wstring programs_folder;  // made just after the last entry is checked
  HWND window = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> started{0}, ended{0};  // QPC ticks, 0 until seen
  // Filled by the pinger; read once both threads are done.
  struct Ping {
    int64_t sent, answered;  // QPC ticks
  };
  std::vector<Ping> pings;
};

bool Exists(const std::wstring& folder) {
  return GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
}

DWORD WINAPI WatchFolders(void* arg) {
  Watch& w = *static_cast<Watch*>(arg);
  while (!w.stop && w.ended == 0) {
    if (w.started == 0 && Exists(w.first_folder)) w.started = Ticks();
    if (w.started != 0 && Exists(w.programs_folder)) w.ended = Ticks();
    Sleep(1);
  }
  return 0;
}

DWORD WINAPI PingWindow(void* arg) {
  Watch& w = *static_cast<Watch*>(arg);
  while (!w.stop) {
    const int64_t sent = Ticks();
    DWORD_PTR ignored;
    if (!SendMessageTimeoutW(w.window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &ignored)) break;
    w.pings.push_back({sent, Ticks()});
    // A pause between messages: one sent at once would be found by the same pump, which would
    // then go on handling messages for as long as this thread kept sending them.
    Sleep(kPingPauseMs);
  }
  return 0;
}

// Runs the watch threads for as long as it lives.
class Watching {
 public:
  explicit Watching(Watch& w) : w_(w) {
    threads_[0] = CreateThread(nullptr, 0, WatchFolders, &w, 0, nullptr);
    threads_[1] = CreateThread(nullptr, 0, PingWindow, &w, 0, nullptr);
    if (!threads_[0] || !threads_[1]) throw DriverError("cannot start the watch threads");
  }
  ~Watching() { Stop(); }
  void Stop() {
    w_.stop = true;
    for (HANDLE& t : threads_) {
      if (!t) continue;
      WaitForSingleObject(t, INFINITE);
      CloseHandle(t);
      t = nullptr;
    }
  }

 private:
  Watch& w_;
  HANDLE threads_[2] = {nullptr, nullptr};
};

struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

void ReadExactly(HANDLE f, void* to, DWORD n) {
  auto* p = static_cast<uint8_t*>(to);
  while (n > 0) {
    DWORD got = 0;
    if (!ReadFile(f, p, n, &got, nullptr) || got == 0) throw DriverError("read error in setup");
    p += got;
    n -= got;
  }
}

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Inflates every entry of `setup` into `folder` (the tree below the default installation folder,
// other entries by file name) and checks each CRC-32 by
// reading the written file back. Returns the number of entries that did not verify; `entries`
// and `largest` (bytes) tell the entry count and the largest compressed entry.
int ReferenceInstall(const std::wstring& setup, const std::wstring& folder, int* entries,
                     uint32_t* largest) {
  Handle in{CreateFileW(setup.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  if (in.h == INVALID_HANDLE_VALUE) throw DriverError("cannot open the installer");
  LARGE_INTEGER size, at;
  GetFileSizeEx(in.h, &size);
  at.QuadPart = size.QuadPart - kTrailer;
  SetFilePointerEx(in.h, at, nullptr, FILE_BEGIN);
  uint8_t trailer[kTrailer];
  ReadExactly(in.h, trailer, kTrailer);
  if (trailer[0] != 13 || memcmp(trailer + 1, "Cargowrighter", 13) != 0)
    throw DriverError("the installer has no payload");
  const int32_t count = int32_t(Le32(trailer + 332));
  at.QuadPart = Le32(trailer + 344);
  SetFilePointerEx(in.h, at, nullptr, FILE_BEGIN);
  CreateDirectoryW(folder.c_str(), nullptr);

  std::vector<uint8_t> packed, out(kBuffer);
  std::wstring made;  // the last folder made, below `folder`
  *largest = 0;
  int bad = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t header[kHeader];
    ReadExactly(in.h, header, kHeader);
    const uint32_t csize = Le32(header + 520), usize = Le32(header + 524), crc = Le32(header + 528);
    packed.resize(csize);
    *largest = std::max(*largest, csize);
    ReadExactly(in.h, packed.data(), csize);
    std::string stored(reinterpret_cast<char*>(header), strnlen(reinterpret_cast<char*>(header), 260));
    // Below the default folder as stored, its folders made as they come; elsewhere by name.
    const std::wstring wide(stored.begin(), stored.end());
    const std::wstring base = std::wstring(e2e::kDefaultFolder) + L"\\";
    const std::wstring rel = wide.compare(0, base.size(), base) == 0 ? wide.substr(base.size())
                                                                     : e2e::FileNamePart(wide);
    const std::wstring dest = folder + L"\\" + rel;
    const size_t cut = rel.find_last_of(L'\\');
    if (cut != std::wstring::npos && rel.compare(0, cut, made) != 0) {
      made = rel.substr(0, cut);
      for (size_t at = made.find(L'\\'); ; at = made.find(L'\\', at + 1)) {
        CreateDirectoryW((folder + L"\\" + made.substr(0, at)).c_str(), nullptr);
        if (at == std::wstring::npos) break;
      }
    }

    // Made new, as the installer makes its files: under Wine a truncated file is written out
    // when it is closed.
    Handle f{CreateFileW(dest.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (f.h == INVALID_HANDLE_VALUE) throw DriverError("cannot create " + e2e::Utf8(dest));
    z_stream z{};
    inflateInit(&z);
    z.next_in = packed.data();
    z.avail_in = csize;
    uint32_t left = usize;
    int rc = Z_OK;
    while (left > 0 && rc == Z_OK) {
      z.next_out = out.data();
      z.avail_out = uInt(left < kBuffer ? left : kBuffer);
      const uInt asked = z.avail_out;
      rc = inflate(&z, Z_NO_FLUSH);
      DWORD made = asked - z.avail_out, written = 0;
      WriteFile(f.h, out.data(), made, &written, nullptr);
      left -= made;
      if (rc == Z_STREAM_END) break;
    }
    inflateEnd(&z);
    CloseHandle(f.h);
    f.h = INVALID_HANDLE_VALUE;

    Handle back{CreateFileW(dest.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    uLong sum = crc32(0, Z_NULL, 0);
    DWORD got = 0;
    while (ReadFile(back.h, out.data(), DWORD(kBuffer), &got, nullptr) && got > 0)
      sum = crc32(sum, out.data(), got);
    if (left != 0 || sum != crc) ++bad;
  }
  *entries = count;
  return bad;
}

int64_t Ticks(LARGE_INTEGER t) { return t.QuadPart; }

// The phases of an installation as seen from outside, in order.
struct Phase {
  const char* name;
  int64_t from, to;  // QPC ticks
};

// Prints the longest wait of a message to the window from `clicked` (Next pressed) to `done`
// (the completion dialog seen), the phase or phases it fell in, and the longest one of each phase.
// Each wait counts in a phase for the part of it that lies inside that phase.
void ReportWaits(const Watch& w, int64_t clicked, int64_t done) {
  const int64_t started = w.started ? w.started.load() : done;
  const int64_t ended = w.ended ? w.ended.load() : done;
  const Phase phases[] = {
      {"start (Next to the first product subfolder: marker, programs stopped, progress page)",
       clicked, started},
      {"extraction (to the Programs-menu folder)", started, ended},
      {"integration (to the completion dialog: shortcuts, settings, uninstall entry, programs)",
       ended, done},
  };
  auto phase_of = [&](int64_t t) {
    size_t i = 0;
    while (i + 1 < std::size(phases) && t >= phases[i].to) ++i;
    return i;
  };
  double longest = 0;
  const Watch::Ping* worst = nullptr;
  double phase_longest[std::size(phases)] = {};
  size_t messages = 0;
  for (const Watch::Ping& p : w.pings) {
    const int64_t from = std::max(p.sent, clicked), to = std::min(p.answered, done);
    if (from >= to) continue;
    ++messages;
    if (TickSeconds(from, to) > longest) {
      longest = TickSeconds(from, to);
      worst = &p;
    }
    for (size_t i = 0; i < std::size(phases); ++i) {
      const int64_t a = std::max(from, phases[i].from), b = std::min(to, phases[i].to);
      if (a < b) phase_longest[i] = std::max(phase_longest[i], TickSeconds(a, b));
    }
  }
  if (!worst) {
    std::printf("longest wait of the window: not measured (no message was answered)\n");
    return;
  }
  const int64_t from = std::max(worst->sent, clicked), to = std::min(worst->answered, done);
  const size_t first = phase_of(from), last = phase_of(to - 1);
  std::string where = std::string("in the ") + phases[first].name;
  if (last != first) where += std::string(" on into the ") + phases[last].name;
  std::printf("longest wait of the window over the whole installation (%zu messages): %.0f ms, "
              "%.2f s after Next, %s\n", messages, longest * 1000, TickSeconds(clicked, from),
              where.c_str());
  for (size_t i = 0; i < std::size(phases); ++i) {
    std::printf("  longest in the %s, %.2f s: %.0f ms\n", phases[i].name,
                TickSeconds(phases[i].from, phases[i].to), phase_longest[i] * 1000);
  }
}

// Files under `folder`, its subfolders included.
size_t CountFiles(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  size_t n = 0;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      n += CountFiles(folder + L"\\" + name);
    else
      ++n;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return n;
}

int RunPeer(const std::wstring& setup) {
  std::wstring command = L"\"" + setup + L"\" /S";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  LARGE_INTEGER t0, t1;
  QueryPerformanceCounter(&t0);
  if (!CreateProcessW(setup.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi)) {
    std::fprintf(stderr, "cw_bench: cannot start %s\n", e2e::Utf8(setup).c_str());
    return 1;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  QueryPerformanceCounter(&t1);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::printf("peer installer (silent, start to end): %.2f s, exit code %lu, %zu files in the "
              "installation folder\n", Seconds(t0, t1), code, CountFiles(e2e::kDefaultFolder));
  return code == 0 ? 0 : 1;
}

}  // namespace

int main() {
  SetProcessDPIAware();
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv && argc == 3 && std::wstring(argv[1]) == L"--peer")
    return RunPeer(e2e::WinPath(argv[2]));
  if (!argv || argc != 2) {
    std::fprintf(stderr, "usage: cw_bench SETUP.EXE | cw_bench --peer SETUP.EXE\n");
    return 2;
  }
  const std::wstring setup = e2e::WinPath(argv[1]);
  try {
    // The reference runs before and after the installer, into folders of its own, and the two
    // times are averaged: the machine's load drifts while the benchmark runs.
    LARGE_INTEGER t0, t1;
    int entries = 0, bad = 0;
    uint32_t largest = 0;
    // An entry too large for the big buffer in a 32-bit process leaves no reference (0 s).
    auto reference_run = [&](const wchar_t* folder) {
      // CW_BENCH_NO_REFERENCE set: the installer alone, for quick rounds (its ratios are then
      // to 1 s).
      if (GetEnvironmentVariableW(L"CW_BENCH_NO_REFERENCE", nullptr, 0) != 0) return 1.0;
      LARGE_INTEGER r0, r1;
      QueryPerformanceCounter(&r0);
      try {
        bad += ReferenceInstall(setup, folder, &entries, &largest);
      } catch (const std::bad_alloc&) {
        std::printf("reference inflater: out of memory for an entry held whole\n");
        return 0.0;
      }
      QueryPerformanceCounter(&r1);
      return Seconds(r0, r1);
    };
    const double reference_before = reference_run(L"C:\\cw-bench-reference-1");

    e2e::Session s(setup);
    s.WalkToFolderPage(e2e::Lang::kEnglish);
    Watch watch;
    watch.first_folder = std::wstring(e2e::kDefaultFolder) + L"\\Iso";
    watch.programs_folder = e2e::ShellFolder(CSIDL_PROGRAMS) + L"\\Vantorel";
    watch.window = s.main();
    if (Exists(watch.first_folder) || Exists(watch.programs_folder))
      throw DriverError("the prefix holds an earlier installation");
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(s.process().Handle(), &pmc, sizeof pmc);
    const double private_before = pmc.PagefileUsage / 1048576.0;
    QueryPerformanceCounter(&t0);
    const int64_t clicked = Ticks(t0);
    Watching watching(watch);
    s.StartInstallation(e2e::Lang::kEnglish);
    std::vector<std::wstring> told;
    HWND done = s.WaitCompletion(&told);
    QueryPerformanceCounter(&t1);
    watching.Stop();
    const double installer = Seconds(t0, t1);
    GetProcessMemoryInfo(s.process().Handle(), &pmc, sizeof pmc);
    const double reference_after = reference_run(L"C:\\cw-bench-reference-2");
    const double reference = (reference_before + reference_after) / 2;
    std::printf("reference inflater: %d entries in %.2f s before and %.2f s after the installer, "
                "mean %.2f s (%d not verified)\n",
                entries, reference_before, reference_after, reference, bad);
    std::printf("installer (Next on the folder page to the completion dialog): %.2f s%s\n",
                installer, told.empty() ? "" : " (it reported failures)");
    std::printf("ratio installer / reference: %.2f\n", installer / reference);
    if (watch.started != 0 && watch.ended != 0) {
      const double extraction = TickSeconds(watch.started, watch.ended);
      std::printf("installer extraction (first product subfolder to the Programs-menu folder): "
                  "%.2f s\n", extraction);
      std::printf("ratio extraction / reference: %.2f\n", extraction / reference);
    } else {
      std::printf("installer extraction: not seen (its folders did not appear)\n");
    }
    ReportWaits(watch, clicked, Ticks(t1));
    std::printf("installer peak working set: %.1f MB, peak pagefile usage: %.1f MB (%.1f MB on the "
                "folder page); largest compressed entry: %.1f MB\n",
                pmc.PeakWorkingSetSize / 1048576.0, pmc.PeakPagefileUsage / 1048576.0,
                private_before, largest / 1048576.0);
    e2e::Click(e2e::FindChild(done, L"Ok", L"Button"));
    s.process().WaitExit(e2e::kStepMs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cw_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}

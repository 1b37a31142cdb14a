// cw_bench SETUP.EXE: times the whole installation of a packed product through the wizard
// against a plain inflater of ours that writes the same entries with big buffers and reads each
// file back once for its CRC-32, then prints both times, their ratio and the installer's peak
// memory. A benchmark, not a test: it prints figures and fails only when something breaks.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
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

// Inflates every entry of `setup` into `folder` (file names only) and checks each CRC-32 by
// reading the written file back. Returns the number of entries that did not verify.
int ReferenceInstall(const std::wstring& setup, const std::wstring& folder, int* entries) {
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
  int bad = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t header[kHeader];
    ReadExactly(in.h, header, kHeader);
    const uint32_t csize = Le32(header + 520), usize = Le32(header + 524), crc = Le32(header + 528);
    packed.resize(csize);
    ReadExactly(in.h, packed.data(), csize);
    std::string stored(reinterpret_cast<char*>(header), strnlen(reinterpret_cast<char*>(header), 260));
    std::wstring name = e2e::FileNamePart(std::wstring(stored.begin(), stored.end()));
    std::wstring dest = folder + L"\\" + name;

    Handle f{CreateFileW(dest.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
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

}  // namespace

int main() {
  SetProcessDPIAware();
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 2) {
    std::fprintf(stderr, "usage: cw_bench SETUP.EXE\n");
    return 2;
  }
  const std::wstring setup = e2e::WinPath(argv[1]);
  try {
    LARGE_INTEGER t0, t1;
    int entries = 0;
    QueryPerformanceCounter(&t0);
    int bad = ReferenceInstall(setup, L"C:\\cw-bench-reference", &entries);
    QueryPerformanceCounter(&t1);
    const double reference = Seconds(t0, t1);
    std::printf("reference inflater: %d entries in %.2f s (%d not verified)\n", entries, reference,
                bad);

    e2e::Session s(setup);
    s.WalkToFolderPage(e2e::Lang::kEnglish);
    QueryPerformanceCounter(&t0);
    s.StartInstallation(e2e::Lang::kEnglish);
    std::vector<std::wstring> told;
    HWND done = s.WaitCompletion(&told);
    QueryPerformanceCounter(&t1);
    const double installer = Seconds(t0, t1);
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(s.process().Handle(), &pmc, sizeof pmc);
    std::printf("installer (Next on the folder page to the completion dialog): %.2f s%s\n",
                installer, told.empty() ? "" : " (it reported failures)");
    std::printf("ratio installer / reference: %.2f\n", installer / reference);
    std::printf("installer peak working set: %.1f MB, peak pagefile usage: %.1f MB\n",
                pmc.PeakWorkingSetSize / 1048576.0, pmc.PeakPagefileUsage / 1048576.0);
    e2e::Click(e2e::FindChild(done, L"Ok", L"Button"));
    s.process().WaitExit(e2e::kStepMs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cw_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}

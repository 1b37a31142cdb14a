// cw_removal_bench [FILES] [PER_FOLDER]: times the uninstaller removing a product of FILES files
// (60,000 unless told, PER_FOLDER to a folder, 100 unless told) against a plain deleter that
// calls DeleteFileW and RemoveDirectoryW on the same tree, and prints both, per file and their
// ratio: what judging each item by what it is, on the handle it goes through, costs. Run it in a
// prefix of its own (scripts/wine-run.sh): it writes the product's record, settings file and
// uninstall entry. A benchmark, not a test: it prints figures and fails only when something
// breaks.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/record.h"
#include "install/settings_file.h"
#include "platform/win32/win32_platform.h"
#include "profile/profile.h"
#include "uninstall/uninstaller.h"

namespace {

struct Yes : uninstall::Dialogs {
  bool Ask(profile::Language, const std::string&, const std::string&) override { return true; }
  void Tell(profile::Language, const std::string&, const std::string&) override {}
};

struct NoPump : install::MessagePump {
  void HandlePendingMessages() override {}
};

double Now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return double(t.QuadPart) / double(f.QuadPart);
}

// Makes the tree: `folder`, its subfolders "dNNN" and the files "fNNNNN.dat" in them.
bool MakeTree(const std::string& folder, int files, int per_folder, install::Record& record) {
  CreateDirectoryA("C:\\Bench", nullptr);
  if (!CreateDirectoryA(folder.c_str(), nullptr)) return false;
  record.folders.push_back(folder);
  std::string sub;
  for (int i = 0; i < files; ++i) {
    if (i % per_folder == 0) {
      sub = folder + "\\d" + std::to_string(i / per_folder);
      if (!CreateDirectoryA(sub.c_str(), nullptr)) return false;
      record.folders.push_back(sub);
    }
    const std::string file = sub + "\\f" + std::to_string(i) + ".dat";
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD wrote = 0;
    WriteFile(h, "x", 1, &wrote, nullptr);
    CloseHandle(h);
    record.files.push_back(file);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 60000;
  const int per_folder = argc > 2 ? std::atoi(argv[2]) : 100;
  if (files <= 0 || per_folder <= 0) {
    std::fprintf(stderr, "usage: cw_removal_bench [FILES] [PER_FOLDER]\n");
    return 2;
  }
  const std::string folder = "C:\\Bench\\Glimmerfold";

  // The plain deleter, files first, then the folders deepest first.
  install::Record plain;
  if (!MakeTree(folder, files, per_folder, plain)) {
    std::fprintf(stderr, "cannot make the tree under %s\n", folder.c_str());
    return 1;
  }
  double start = Now();
  for (const std::string& f : plain.files) {
    if (!DeleteFileA(f.c_str())) return std::fprintf(stderr, "cannot delete %s\n", f.c_str()), 1;
  }
  for (auto f = plain.folders.rbegin(); f != plain.folders.rend(); ++f) RemoveDirectoryA(f->c_str());
  const double plain_s = Now() - start;

  // The uninstaller, from its record, as the list of programs starts it.
  platform::Win32Platform system;
  install::Record record;
  if (!MakeTree(folder, files, per_folder, record)) {
    std::fprintf(stderr, "cannot make the tree again under %s\n", folder.c_str());
    return 1;
  }
  const std::string windows = system.system.WindowsFolder();
  install::WriteRecord(system.files, install::RecordPath(windows), record);
  system.ini.WriteString(install::SettingsFilePath(windows), "AppPath", "Path", folder);
  if (auto key = system.registry.Open(profile::kUninstallKey, /*create=*/true)) {
    key->SetString("DisplayName", profile::kUninstallDisplayName);
  }
  Yes dialogs;
  NoPump pump;
  start = Now();
  const uninstall::Outcome out = uninstall::RunUninstaller(system.view, pump, dialogs);
  const double uninstall_s = Now() - start;
  RemoveDirectoryA("C:\\Bench");
  if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES || !out.refused.empty() ||
      !out.left.empty()) {
    std::fprintf(stderr, "the uninstaller left the product (%zu refused, %zu left)\n",
                 out.refused.size(), out.left.size());
    return 1;
  }
  std::printf("%d files in %d folders\n", files, int(record.folders.size()));
  std::printf("plain deleter:  %7.3f s  %6.1f us a file\n", plain_s, plain_s * 1e6 / files);
  std::printf("uninstaller:    %7.3f s  %6.1f us a file  (%.2fx)\n", uninstall_s,
              uninstall_s * 1e6 / files, uninstall_s / plain_s);
  return 0;
}

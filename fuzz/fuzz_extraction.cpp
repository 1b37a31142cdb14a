// The whole extraction run over any installer file, on the fake platform, after the start-up
// check passes it as the installer would. Afterwards:
// - every file written is the destination of an entry whose stored path keeps the stored-path
//   rule, and no other file exists under the fake drives than the installer itself;
// - no single allocation is larger than the file itself, apart from the run's fixed scratch block
//   (sizes in a header never get memory the file cannot back);
// - every counted entry was installed (its file holds its size and CRC-32) or is in the failure
//   report, by its destination or in the range of entries that could not be read, and the report
//   says the file is damaged after the last entry exactly when the entries do not end at the
//   trailer;
// - an entry onto the installer's own file is told, and the installer's file is as it was.
// Paths are compared as Windows compares them, the drive letter and names letter case aside (the
// fake's disk spells every drive upper case).
// An odd byte at offset 2 (a field of the DOS header the loader ignores) installs into another
// folder than the default one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "install/context.h"
#include "install/extraction.h"
#include "payload/crc32.h"
#include "payload/inflate.h"
#include "payload/layout.h"
#include "payload/reader.h"
#include "payload/stored_path.h"
#include "payload/walk.h"
#include "platform/fake/fake_platform.h"
#include "profile/profile.h"
#include "tests/unit/install/recording_view.h"

#include <sanitizer/allocator_interface.h>

// Every allocation passes the sanitizer's hook, operator new and zlib's malloc alike.
static bool g_watch_allocations = false;
static size_t g_largest_allocation = 0;

extern "C" {
static void OnAllocation(const volatile void*, size_t size) {
  if (g_watch_allocations && size > g_largest_allocation) g_largest_allocation = size;
}
static void OnFree(const volatile void*) {}
}

namespace {

namespace fs = std::filesystem;

struct Walked {
  std::string destination;
  uint32_t uncompressed_size, crc;
};

// The Windows path of a file under the fake's root ("<root>/C/a/b" is "C:\a\b").
std::string WindowsPath(const fs::path& root, const fs::path& file) {
  std::string relative = fs::relative(file, root).generic_string();
  std::replace(relative.begin(), relative.end(), '/', '\\');
  const size_t cut = relative.find('\\');
  return relative.substr(0, cut) + ":" + (cut == std::string::npos ? "" : relative.substr(cut));
}

// `path` as Windows tells one path from another: letters a-z in one case (install::SamePath).
std::string Folded(std::string path) {
  for (char& c : path)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fake::FakePlatform fakes;
  fakes.files.record_reads = false;
  fakes.files.MakeFolders(fakes.system.system_folder);
  const std::string module = fakes.system.module_file;
  fakes.files.WriteFile(module, std::string(reinterpret_cast<const char*>(data), size));
  const std::string folder =
      size > 2 && (data[2] & 1) ? "C:\\Games\\Glim" : profile::kDefaultInstallFolder;

  // The start-up check, as the installer makes it.
  std::unique_ptr<platform::File> file = fakes.files.OpenRead(module);
  const payload::PayloadFound found = payload::FindPayload(*file);
  if (!found.sound()) return 0;
  const payload::PayloadPlace& place = *found.place;

  // The entries as the walk finds them: where each sound one goes.
  const int32_t count = std::max<int32_t>(place.entry_count, 0);
  std::vector<Walked> walked;
  payload::EntryWalk walk(*file, place.payload_start, count, place.trailer_at);
  while (std::optional<payload::EntryPlace> place = walk.Next()) {
    walked.push_back(
        {install::DestinationFor(place->header.stored_path, folder, fakes.system.system_folder),
         place->header.uncompressed_size, place->header.stored_crc});
  }
  // An entry whose compressed bytes run past the trailer is told by its destination.
  std::optional<std::string> past_trailer;
  if (walk.stop() == payload::WalkStop::kDataPastTrailer)
    past_trailer = install::DestinationFor(walk.refused()->header.stored_path, folder,
                                           fakes.system.system_folder);
  file.reset();
  std::set<std::string> destinations;  // folded
  for (const Walked& w : walked) destinations.insert(Folded(w.destination));

  installtest::RecordingView view;
  view.folder = folder;
  install::Context context{fakes.platform, view, place, {}};
  install::Failures failures;
  g_largest_allocation = 0;
  g_watch_allocations = true;
  install::RunExtraction(context, failures);  // throws only for an unreadable file: a finding
  g_watch_allocations = false;

  if (g_largest_allocation > std::max<size_t>(size, payload::EntryScratch::kEntryScratchBytes))
    std::abort();
  if (fakes.files.open_files != 0) std::abort();

  // Written only where sound entries go.
  for (const std::string& created : fakes.files.created) {
    if (!destinations.count(Folded(created)) || !payload::IsSoundStoredPath(created) ||
        Folded(created) == Folded(module))
      std::abort();
  }
  const fs::path root = fakes.files.root();
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = Folded(WindowsPath(root, entry.path()));
    if (path != Folded(module) && !destinations.count(path)) std::abort();
  }
  if (fakes.files.ReadFile(module) != std::string(reinterpret_cast<const char*>(data), size))
    std::abort();

  // Every entry installed or told.
  const int32_t reached = static_cast<int32_t>(walked.size()) + (past_trailer ? 1 : 0);
  if (reached < count) {
    if (failures.unread_first != reached + 1 || failures.unread_last != count) std::abort();
  } else if (failures.unread_first != 0) {
    std::abort();
  }
  const bool ends_at_trailer =
      reached < count || walk.stop() == payload::WalkStop::kCountReached;
  if (failures.damaged_after.has_value() == ends_at_trailer) std::abort();
  if (past_trailer && std::find(failures.files.begin(), failures.files.end(), *past_trailer) ==
                          failures.files.end())
    std::abort();
  std::set<std::string> told;  // folded
  for (const std::string& f : failures.files) told.insert(Folded(f));
  std::map<std::string, int32_t> last_writer;  // folded destination -> entry
  const int32_t sound = static_cast<int32_t>(walked.size());
  for (int32_t i = 0; i < sound; ++i) last_writer[Folded(walked[i].destination)] = i;
  for (int32_t i = 0; i < sound; ++i) {
    const Walked& w = walked[i];
    const std::string folded = Folded(w.destination);
    if (folded == Folded(module)) {
      if (!told.count(folded)) std::abort();
      continue;
    }
    if (told.count(folded) || last_writer[folded] != i) continue;
    const std::optional<std::string> content = fakes.files.ReadFile(w.destination);
    if (!content || content->size() != w.uncompressed_size ||
        payload::Crc32(reinterpret_cast<const uint8_t*>(content->data()), content->size()) != w.crc)
      std::abort();
  }
  return 0;
}

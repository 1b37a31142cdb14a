// The installation engine on its own: a recording view of the wizard, the fake platform and an
// installer file built in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "install/context.h"
#include "install/failures.h"
#include "platform/fake/fake_platform.h"
#include "tests/unit/install/recording_view.h"

namespace installtest {

struct PayloadFile {
  std::string stored_path;
  std::string content;
  bool wrong_crc = false;  // store a CRC that does not match the content
};

struct BuiltInstaller {
  std::string bytes;
  uint32_t payload_start = 0;
  int32_t entry_count = 0;
  uint32_t image_end = 0;  // the program image's end, as its PE headers would say
  std::vector<uint64_t> header_offsets;  // of each entry
};

// Program image of `image_size` bytes, then the entries (zlib streams), then the trailer.
BuiltInstaller BuildInstaller(const std::vector<PayloadFile>& files, uint32_t image_size = 4096);
// A raw entry header and trailer.
std::string EntryHeader(const std::string& stored_path, uint32_t compressed, uint32_t uncompressed,
                        uint32_t crc);
std::string Trailer(int32_t entry_count, uint32_t payload_start);

// Passes everything to the fake file system, but the n-th read of the installer file fails once
// (the fake's own read faults fail every read from an offset on).
class TestFiles : public platform::ForwardingFileSystem {
 public:
  TestFiles(platform::FileSystem& inner, std::string module)
      : ForwardingFileSystem(inner), module_(std::move(module)) {}

  int module_read_fails_at = 0;  // 1-based; 0: never
  int module_reads = 0;

  std::unique_ptr<platform::File> OpenRead(const std::string& path) override;

 private:
  std::string module_;
};

// The view of the wizard, a fake platform and the engine's context.
struct Engine {
  Engine();

  // Writes `installer` as the program's own file and takes its payload's place as start-up would
  // (the trailer at the file's last 348 bytes).
  void Install(const BuiltInstaller& installer);
  // Runs the installation as the click handler would; returns the error text, if any.
  std::optional<std::string> Run();

  RecordingView view;  // English, the default folder, desktop shortcut wanted

  fake::Journal journal;
  fake::FakePlatform fakes;
  TestFiles files{fakes.files, fakes.system.module_file};
  platform::Platform platform{files,          fakes.system, fakes.clock,    fakes.registry,
                              fakes.ini,      fakes.shell,  fakes.processes};
  install::Context context;

  int finish_calls = 0;
  install::Failures failures;  // as handed to finish
};

}  // namespace installtest

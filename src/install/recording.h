// The platform as the installation sees it while it runs: every call goes to the real one, and
// what the installation makes is noted in its record on the way, before it is made: each folder
// created, each shortcut saved. (Files are noted as their destinations are readied,
// PrepareDestination; the settings file when the record is opened.)
#pragma once

#include "install/record.h"
#include "platform/platform.h"

namespace install {

class RecordingFiles : public platform::ForwardingFileSystem {
 public:
  RecordingFiles(platform::FileSystem& inner, Journal& record)
      : ForwardingFileSystem(inner), record_(record) {}
  bool CreateFolder(const std::string& path) override;

 private:
  Journal& record_;
};

class RecordingShell : public platform::Shell {
 public:
  RecordingShell(platform::Shell& inner, Journal& record) : inner_(inner), record_(record) {}
  std::optional<std::string> SpecialFolderPath(platform::SpecialFolder folder) override {
    return inner_.SpecialFolderPath(folder);
  }
  // Its Save notes the link path when the save succeeded.
  std::unique_ptr<platform::ShellLink> CreateShellLink() override;
  void Open(uintptr_t owner_window, const std::string& file) override {
    inner_.Open(owner_window, file);
  }

 private:
  platform::Shell& inner_;
  Journal& record_;
};

// `inner` with the two recording services; not copyable, as `view` refers to its members.
struct RecordingPlatform {
  RecordingPlatform(platform::Platform& inner, Journal& record)
      : files(inner.files, record),
        shell(inner.shell, record),
        view{files,           inner.system,    inner.clock,
             inner.registry,  inner.ini,       shell,
             inner.processes, inner.workers,   inner.helpers} {}
  RecordingPlatform(const RecordingPlatform&) = delete;
  RecordingPlatform& operator=(const RecordingPlatform&) = delete;

  RecordingFiles files;
  RecordingShell shell;
  platform::Platform view;
};

}  // namespace install

#include "install/recording.h"

#include "install/paths.h"

namespace install {
namespace {

class RecordingLink : public platform::ShellLink {
 public:
  RecordingLink(std::unique_ptr<platform::ShellLink> inner, Journal& record)
      : inner_(std::move(inner)), record_(record) {}
  bool SetPath(const std::string& path) override { return inner_->SetPath(path); }
  bool SetWorkingDirectory(const std::string& folder) override {
    return inner_->SetWorkingDirectory(folder);
  }
  bool SetIconLocation(const std::string& path, int index) override {
    return inner_->SetIconLocation(path, index);
  }
  // Noted before it is saved (a save that fails leaves a line the uninstaller finds nothing
  // for).
  bool Save(const std::string& link_path) override {
    record_.Add(Item::kShortcut, link_path);
    return inner_->Save(link_path);
  }

 private:
  std::unique_ptr<platform::ShellLink> inner_;
  Journal& record_;
};

}  // namespace

bool RecordingFiles::CreateFolder(const std::string& path) {
  // Noted before it is made. When it cannot be made, the line stays: the uninstaller removes
  // only a folder that is there and empty.
  if (!inner_.FolderExists(path)) record_.Add(Item::kFolder, path);
  return inner_.CreateFolder(path);
}

std::unique_ptr<platform::ShellLink> RecordingShell::CreateShellLink() {
  return std::make_unique<RecordingLink>(inner_.CreateShellLink(), record_);
}

}  // namespace install

/*
 * Wraps the platform's folder and shortcut calls so that each success is noted in a Record as it
 * happens. RecordingShell hands out RecordingLink objects around the real links, and their Save
 * does the noting. The Record is held by reference, so it must outlive these wrappers and every
 * link obtained from them.
 */
#include "install/recording.h"

#include "install/paths.h"

namespace install {
namespace {

class RecordingLink : public platform::ShellLink {
 public:
  RecordingLink(std::unique_ptr<platform::ShellLink> inner, Record& record)
      : inner_(std::move(inner)), record_(record) {}
  bool SetPath(const std::string& path) override { return inner_->SetPath(path); }
  bool SetWorkingDirectory(const std::string& folder) override {
    return inner_->SetWorkingDirectory(folder);
  }
  bool SetIconLocation(const std::string& path, int index) override {
    return inner_->SetIconLocation(path, index);
  }
  bool Save(const std::string& link_path) override {
    // Noted after the save, so a refused one leaves no entry.
    const bool saved = inner_->Save(link_path);
    if (saved) AddOnce(record_.shortcuts, link_path);
    return saved;
  }

 private:
  std::unique_ptr<platform::ShellLink> inner_;
  Record& record_;
};

}  // namespace

bool RecordingFiles::CreateFolder(const std::string& path) {
  const bool created = inner_.CreateFolder(path);
  if (created) AddOnce(record_.folders, path);
  return created;
}

std::unique_ptr<platform::ShellLink> RecordingShell::CreateShellLink() {
  return std::make_unique<RecordingLink>(inner_.CreateShellLink(), record_);
}

}  // namespace install

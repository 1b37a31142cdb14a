/*
 * Answers registry, settings file, shell and process calls from plain containers in memory, which
 * a test fills beforehand and inspects afterwards. Open and CreateShellLink hand out small objects
 * that refer back to the fake that made them and write into its records, so that fake must outlive
 * them. Time for the process list passes only in snapshots: Terminate queues departures and
 * replacements, and later Snapshot calls count them down and apply them. Calls that change
 * something also add a line to the shared journal, when one is set.
 */
#include "platform/fake/fake_services.h"

#include <algorithm>

#include "platform/error.h"

namespace fake {
namespace {

void Note(Journal* journal, std::string line) {
  if (journal) journal->push_back(std::move(line));
}

class FakeKey : public platform::RegistryKey {
 public:
  // The key keeps its path, not a pointer into the map: each call looks the path up again, so
  // erasing the entry meanwhile leaves nothing dangling.
  FakeKey(FakeRegistry& registry, std::string path) : registry_(registry), path_(std::move(path)) {
    ++registry_.open_keys;
  }
  ~FakeKey() override { --registry_.open_keys; }

  bool SetString(const std::string& name, const std::string& value) override {
    bool ok = !registry_.refuse_write.count(name);
    // A refused write is recorded too, with ok false, while the stored value stays as it was.
    registry_.ops.push_back({path_, name, value, false, ok});
    Note(registry_.journal, "reg.set " + path_ + " " + name + (ok ? "" : " (refused)"));
    if (ok) registry_.keys[path_][name] = value;
    return ok;
  }

  bool DeleteValue(const std::string& name) override {
    // erase returns how many entries went, 0 or 1, so deleting a missing value returns false; the
    // attempt is still recorded, and its journal line looks the same either way.
    bool ok = registry_.keys[path_].erase(name) > 0;
    registry_.ops.push_back({path_, name, "", true, ok});
    Note(registry_.journal, "reg.delete " + path_ + " " + name);
    return ok;
  }

 private:
  FakeRegistry& registry_;
  std::string path_;
};

class FakeLink : public platform::ShellLink {
 public:
  FakeLink(FakeShell& shell, int object) : shell_(shell) {
    state_.object = object;
    ++shell_.links_alive;
  }
  ~FakeLink() override { --shell_.links_alive; }

  bool SetPath(const std::string& path) override {
    // Counted before the refusal check, so refused values count as well; the same holds for the
    // other two setters.
    ++state_.properties_set;
    if (shell_.refuse_paths.count(path)) return false;
    state_.path = path;
    return true;
  }
  bool SetWorkingDirectory(const std::string& folder) override {
    ++state_.properties_set;
    if (shell_.refuse_working_dirs.count(folder)) return false;
    state_.working_dir = folder;
    return true;
  }
  bool SetIconLocation(const std::string& path, int index) override {
    ++state_.properties_set;
    if (shell_.refuse_icons.count(path)) return false;
    state_.icon_path = path;
    state_.icon_index = index;
    return true;
  }
  bool Save(const std::string& link_path) override {
    if (shell_.fail_saves.count(link_path)) {
      shell_.failed_saves.push_back(link_path);
      Note(shell_.journal, "shell.save " + link_path + " (failed)");
      return false;
    }
    // Saves a copy, so setting properties later doesn't alter what was recorded. The counter isn't
    // reset: three Set calls, a save, one more Set call and a second save record 3 and then 4.
    FakeShell::Link saved = state_;
    saved.save_path = link_path;
    shell_.saved.push_back(saved);
    Note(shell_.journal, "shell.save " + link_path);
    return true;
  }

 private:
  FakeShell& shell_;
  FakeShell::Link state_;
};

}  // namespace

// Registry.

FakeRegistry::FakeRegistry() { keys["Software\\Microsoft\\Windows\\CurrentVersion\\Run"]; }

void FakeRegistry::RemoveRunKey() { keys.erase("Software\\Microsoft\\Windows\\CurrentVersion\\Run"); }

std::optional<std::string> FakeRegistry::Value(const std::string& key,
                                               const std::string& name) const {
  auto k = keys.find(key);
  if (k == keys.end()) return std::nullopt;
  auto v = k->second.find(name);
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

std::unique_ptr<platform::RegistryKey> FakeRegistry::Open(const std::string& path, bool create) {
  // Recorded before the outcome is known, so refused attempts appear here too.
  opens.emplace_back(path, create);
  bool exists = keys.count(path) > 0;
  // A path in `refuse_open` fails even when the key exists or `create` is true.
  if (refuse_open.count(path) || (!exists && !create)) {
    Note(journal, "reg.open " + path + " (refused)");
    return nullptr;
  }
  // Adds an empty key when the path is new; an existing key keeps its values.
  keys[path];
  Note(journal, "reg.open " + path);
  return std::make_unique<FakeKey>(*this, path);
}

bool FakeRegistry::DeleteKey(const std::string& path) {
  // The refusal is tested first, so a refused key is never erased. Neither kind of failure leaves
  // a journal line.
  if (refuse_open.count(path) || keys.erase(path) == 0) return false;
  Note(journal, "DeleteKey " + path);
  return true;
}

// Settings files.

std::optional<std::string> FakeIniFiles::Value(const std::string& file, const std::string& section,
                                               const std::string& key) const {
  // Searches from the newest write back, so after writing "1" and then "2" to the same key the
  // answer is "2".
  for (auto w = writes.rbegin(); w != writes.rend(); ++w) {
    if (w->file == file && w->section == section && w->key == key) return w->value;
  }
  return std::nullopt;
}

bool FakeIniFiles::WriteString(const std::string& file, const std::string& section,
                               const std::string& key, const std::string& value) {
  if (refuse_all || refuse_keys.count(key)) {
    Note(journal, "ini.write " + section + " " + key + " (refused)");
    return false;
  }
  // Only accepted writes get here, so after a refused one Value still finds the earlier value.
  writes.push_back({file, section, key, value});
  Note(journal, "ini.write " + section + " " + key);
  return true;
}

std::string FakeIniFiles::ReadString(const std::string& file, const char* section,
                                     const char* key) {
  // The writes themselves stay, so taking the file out of `unreadable` brings its values back.
  if (unreadable.count(file)) return std::string();
  return Value(file, section, key).value_or(std::string());
}

void FakeIniFiles::Forget(const std::string& file) {
  // Values live only in `writes`, so forgetting a file also drops its writes from the record;
  // those of other files keep their order.
  writes.erase(std::remove_if(writes.begin(), writes.end(),
                              [&](const Write& w) { return w.file == file; }),
               writes.end());
}

// Shell.

FakeShell::FakeShell() {
  folders[platform::SpecialFolder::kPrograms] = "C:\\Profile\\Start Menu\\Programs";
  folders[platform::SpecialFolder::kDesktopDirectory] = "C:\\Profile\\Desktop";
  folders[platform::SpecialFolder::kProfile] = "C:\\Profile";
  folders[platform::SpecialFolder::kDocuments] = "C:\\Profile\\Documents\\";  // as Wine gives it
  folders[platform::SpecialFolder::kPictures] = "C:\\Profile\\Pictures";
  folders[platform::SpecialFolder::kMusic] = "C:\\Profile\\Music";
  folders[platform::SpecialFolder::kVideos] = "C:\\Profile\\Videos";
  folders[platform::SpecialFolder::kAppData] = "C:\\Profile\\AppData\\Roaming";
  folders[platform::SpecialFolder::kLocalAppData] = "C:\\Profile\\AppData\\Local";
  folders[platform::SpecialFolder::kStartMenu] = "C:\\Profile\\Start Menu";
  folders[platform::SpecialFolder::kCommonPrograms] = "C:\\ProgramData\\Start Menu\\Programs";
  folders[platform::SpecialFolder::kCommonDesktop] = "C:\\Public\\Desktop";
  folders[platform::SpecialFolder::kCommonAppData] = "C:\\ProgramData";
  folders[platform::SpecialFolder::kProgramFiles] = "C:\\Program Files";
  folders[platform::SpecialFolder::kProgramFilesCommon] = "C:\\Program Files\\Common Files";
}

std::optional<std::string> FakeShell::SpecialFolderPath(platform::SpecialFolder folder) {
  auto f = folders.find(folder);
  if (f == folders.end()) return std::nullopt;
  return f->second;
}

std::unique_ptr<platform::ShellLink> FakeShell::CreateShellLink() {
  // The number is taken only on success. With `fail_create_from` at 2, the first call makes object
  // 1; the second works out 2 and throws, leaving `links_created` at 1, so further calls fail too
  // until the setting changes.
  int object = links_created + 1;
  if (fail_create_from > 0 && object >= fail_create_from) {
    Note(journal, "shell.link (failed)");
    throw cw::Error("Unable to create a shell link object");
  }
  links_created = object;
  Note(journal, "shell.link");
  return std::make_unique<FakeLink>(*this, object);
}

void FakeShell::Open(uintptr_t owner_window, const std::string& file) {
  opened.push_back({owner_window, file});
  Note(journal, "shell.open " + file);
}

// Processes.

uint32_t FakeProcesses::Add(const std::string& exe_file) {
  // Ids count up from 100 and aren't handed out again when a process ends.
  uint32_t id = next_id_++;
  list.push_back({id, exe_file});
  return id;
}

bool FakeProcesses::Listed(const std::string& exe_file) const {
  return std::any_of(list.begin(), list.end(),
                     [&](const platform::ProcessEntry& p) { return p.exe_file == exe_file; });
}

std::optional<std::vector<platform::ProcessEntry>> FakeProcesses::Snapshot() {
  ++snapshots;
  Note(journal, "proc.snapshot");
  // A failed snapshot is counted but returns before both countdowns, so it brings no start or
  // departure closer.
  if (no_snapshot) return std::nullopt;
  for (auto s = starting_.begin(); s != starting_.end();) {
    // Counts down first: with `restart_after` at 1 the new process appears in the next successful
    // snapshot, with 2 in the one after.
    if (--s->snapshots_left > 0) {
      ++s;
      continue;
    }
    Add(s->exe_file);
    s = starting_.erase(s);
  }
  // Copied after the starts, so new processes are already in this answer.
  std::vector<platform::ProcessEntry> copy = list;
  // Processes told to end go once their lingering snapshots are used up.
  for (auto d = dying_.begin(); d != dying_.end();) {
    // Tests before counting down: with `linger` at 2, two snapshots still list the process (2,
    // then 1) and the third finds 0 and removes it.
    if (d->snapshots_left-- > 0) {
      ++d;
      continue;
    }
    uint32_t id = d->id;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const platform::ProcessEntry& p) { return p.id == id; }),
               list.end());
    // The copy was taken before this removal, so the process must leave both lists.
    copy.erase(std::remove_if(copy.begin(), copy.end(),
                              [&](const platform::ProcessEntry& p) { return p.id == id; }),
               copy.end());
    d = dying_.erase(d);
  }
  return copy;
}

bool FakeProcesses::Terminate(uint32_t id) {
  ++terminate_calls;
  auto p = std::find_if(list.begin(), list.end(),
                        [&](const platform::ProcessEntry& e) { return e.id == id; });
  if (p == list.end() || unkillable.count(p->exe_file)) {
    Note(journal, "proc.terminate " + std::to_string(id) + " (refused)");
    return false;
  }
  // A lingering process is still in `list`, so it can be terminated again. That succeeds without a
  // second record or a second replacement.
  for (const Dying& d : dying_) {
    if (d.id == id) return true;  // already going
  }
  Note(journal, "proc.terminate " + (p->exe_file));
  terminated.push_back(id);
  if (auto again = restarted_as.find(p->exe_file); again != restarted_as.end())
    starting_.push_back({again->second, restart_after});
  if (linger > 0) {
    dying_.push_back({id, linger});
  } else {
    // Must come last, since `p` is read above for the journal and the replacement, and erasing
    // invalidates it.
    list.erase(p);
  }
  return true;
}

}  // namespace fake

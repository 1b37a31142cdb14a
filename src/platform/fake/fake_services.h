// Hand-written fakes of the system services (registry, ini files, shell, processes, clock,
// system folders) for native tests: each returns what the test set and records what it was asked.
// None of them touches the machine or waits. The file system fake lives in fake_files.h;
// fake_platform.h bundles them all.
//
// Every fake may be given a Journal: one line per call that changes or starts something, in call
// order across all fakes, so a test can check the order of a whole run in one place.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/text.h"

namespace fake {

using Journal = std::vector<std::string>;

// HKEY_LOCAL_MACHINE as a map of key paths to their string values. Key paths and value names are
// compared exactly (the tests use the product's own spelling). The Run key exists at start.
class FakeRegistry : public platform::Registry {
 public:
  using Values = std::map<std::string, std::string>;
  struct Op {
    std::string key, name, value;  // value empty for a delete
    bool deleted = false;          // a DeleteValue rather than a SetString
    bool ok = false;               // what the call returned
  };

  FakeRegistry();

  // Settings.
  std::set<std::string> refuse_open;   // key paths that cannot be opened (nor created)
  std::set<std::string> refuse_write;  // value names whose SetString fails, in any key
  void RemoveRunKey();

  // State and record.
  std::map<std::string, Values> keys;  // existing keys
  std::vector<Op> ops;                 // every SetString / DeleteValue, in order
  std::vector<std::pair<std::string, bool>> opens;  // every Open(path, create), in order
  int open_keys = 0;                   // key objects not yet closed
  Journal* journal = nullptr;

  // The value `name` of key `key`, nullopt when either is missing.
  std::optional<std::string> Value(const std::string& key, const std::string& name) const;

  std::unique_ptr<platform::RegistryKey> Open(const std::string& path, bool create) override;
  // Removes the key (journal "DeleteKey <path>"); false when missing or in `refuse_open`.
  bool DeleteKey(const std::string& path) override;
};

// Settings files as (file, section, key) -> value; records the writes in order.
class FakeIniFiles : public platform::IniFiles {
 public:
  struct Write {
    std::string file, section, key, value;
  };

  bool refuse_all = false;            // every write fails
  std::set<std::string> refuse_keys;  // writes of these keys fail, in any section
  std::vector<Write> writes;          // the accepted writes, in order
  Journal* journal = nullptr;

  // The last accepted value, nullopt when never written.
  std::optional<std::string> Value(const std::string& file, const std::string& section,
                                   const std::string& key) const;

  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override;
  // The last accepted value (empty counts as missing), unless the file is in `unreadable`.
  std::string ReadString(const std::string& file, const char* section,
                         const char* key) override;
  std::set<std::string> unreadable;   // files whose reads find nothing (a damaged settings file)
  // Forgets every value of `file` (the file was deleted).
  void Forget(const std::string& file);
};


// Special folders, shell-link objects and "open" requests.
class FakeShell : public platform::Shell {
 public:
  struct Link {  // the properties of a link object when it was saved
    int object = 0;  // which created object (1 for the first)
    std::string save_path, path, working_dir, icon_path;
    int icon_index = -1;
    int properties_set = 0;  // how many Set* calls the object received before this save
  };
  struct Opened {
    uintptr_t owner;
    std::string file;
  };

  FakeShell();

  // Settings. Erase a folder from `folders` to make it impossible to locate.
  std::map<platform::SpecialFolder, std::string> folders;
  int fail_create_from = 0;           // CreateShellLink throws from this object on (1-based; 0 never)
  std::set<std::string> fail_saves;   // save paths whose Save fails
  // Values the link objects refuse (the Set* call returns false, the value is not taken).
  std::set<std::string> refuse_paths, refuse_working_dirs, refuse_icons;

  // Record.
  int links_created = 0;
  int links_alive = 0;                // link objects not yet released
  std::vector<Link> saved;            // successful saves, in order
  std::vector<std::string> failed_saves;
  std::vector<Opened> opened;         // Open calls, in order
  Journal* journal = nullptr;

  std::optional<std::string> SpecialFolderPath(platform::SpecialFolder folder) override;
  // Throws cw::Error("Unable to create a shell link object") from the object `fail_create_from`.
  std::unique_ptr<platform::ShellLink> CreateShellLink() override;
  void Open(uintptr_t owner_window, const std::string& file) override;
};

// A process list. Terminate removes a process unless its exe field is marked unkillable; a removed
// process may stay listed for `linger` more snapshots, as a real one takes a moment to go.
class FakeProcesses : public platform::Processes {
 public:
  bool no_snapshot = false;            // Snapshot returns nullopt
  std::set<std::string> unkillable;    // exe fields (exact) that Terminate refuses
  int linger = 0;                      // snapshots that still list a process after Terminate
  // Another program that starts a process anew each time one is ended: exe field of the ended
  // one -> exe field of the new one, listed from the `restart_after`-th snapshot after it ended.
  std::map<std::string, std::string> restarted_as;
  int restart_after = 1;

  std::vector<platform::ProcessEntry> list;  // running, in system order
  int snapshots = 0;                   // Snapshot calls, also the refused ones
  std::vector<uint32_t> terminated;    // ids whose Terminate succeeded, in order
  int terminate_calls = 0;
  Journal* journal = nullptr;

  // Starts a process with `exe_file` as its exe field; returns its id.
  uint32_t Add(const std::string& exe_file);
  // Whether a process with this exact exe field is listed.
  bool Listed(const std::string& exe_file) const;

  std::optional<std::vector<platform::ProcessEntry>> Snapshot() override;
  bool Terminate(uint32_t id) override;

 private:
  struct Dying {
    uint32_t id;
    int snapshots_left;
  };
  std::vector<Dying> dying_;
  struct Starting {
    std::string exe_file;
    int snapshots_left;
  };
  std::vector<Starting> starting_;
  uint32_t next_id_ = 100;
};

// A manual clock in milliseconds: every TickMs call first moves it on by `step`, Sleep moves it by
// the time asked. Never waits. Keep `step` above 0 for code that waits for the clock to move.
class FakeClock : public platform::Clock {
 public:
  int64_t now = 0;   // ms, the steady tick
  int64_t step = 1;  // ms added per TickMs call
  int64_t slept = 0; // total ms asked of Sleep
  int sleeps = 0;

  int64_t Peek() const { return now; }  // the tick, without moving the clock
  void Advance(int64_t ms) { now += ms; }

  int64_t TickMs() override { return now += step; }
  void Sleep(int ms) override {
    now += ms;
    slept += ms;
    ++sleeps;
  }
};

// Fixed folders and settings of the machine.
class FakeSystem : public platform::System {
 public:
  std::string windows_folder = "C:\\WINDOWS";
  std::string system_folder = "C:\\WINDOWS\\system32";
  std::string module_file = "C:\\Setup\\extractor.exe";
  char decimal_separator = '.';
  // The ANSI code page is Windows-1252 unless a test says it holds everything.
  bool ansi_holds_everything = false;
  // Names other processes hold, and every name asked for by ClaimName, in order. What the code
  // claims is not kept: a test's next run stands for a new process.
  std::set<std::string> held_elsewhere;
  std::vector<std::string> claims;

  std::string WindowsFolder() override { return windows_folder; }
  std::string SystemFolder() override { return system_folder; }
  std::string ModuleFileName() override { return module_file; }
  char DecimalSeparator() override { return decimal_separator; }
  bool FitsAnsiCodePage(const std::string& text) override {
    return ansi_holds_everything || !platform::HoldsEscape(text);
  }
  bool ClaimName(const std::string& name) override {
    claims.push_back(name);
    return held_elsewhere.count(name) == 0;
  }
};

}  // namespace fake

// Every fake in one object, exposed as the platform::Platform the engine and the forms take.
// Defaults: drive C exists, the Run key exists, Windows folder "C:\WINDOWS", system folder
// "C:\WINDOWS\system32", own file "C:\Setup\extractor.exe", Programs menu
// "C:\Profile\Start Menu\Programs", desktop "C:\Profile\Desktop", nothing running, clock at 0
// moving 1 ms per reading. Tests change the members before the run and read them after.
#pragma once

#include "platform/fake/fake_files.h"
#include "platform/fake/fake_services.h"
#include "platform/platform.h"

namespace fake {

struct FakePlatform {
  FakeFileSystem files;
  FakeSystem system;
  FakeClock clock;
  FakeRegistry registry;
  FakeIniFiles ini;
  FakeShell shell;
  FakeProcesses processes;
  platform::Platform platform{files, system, clock, registry, ini, shell, processes};

  operator platform::Platform&() { return platform; }

  // Every fake writes its lines to `journal` (nullptr: none).
  void SetJournal(Journal* journal) {
    files.journal = registry.journal = ini.journal = shell.journal = processes.journal = journal;
  }
};

}  // namespace fake

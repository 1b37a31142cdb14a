// The real platform for the installer's main routine: one of each service, and the DLL search
// restriction that start-up applies before anything else.
#pragma once

#include "platform/platform.h"
#include "platform/win32/files.h"
#include "platform/win32/helpers.h"
#include "platform/win32/ini_files.h"
#include "platform/win32/processes.h"
#include "platform/win32/registry.h"
#include "platform/win32/shell.h"
#include "platform/win32/system.h"
#include "platform/win32/workers.h"

namespace platform {

// Owns one real implementation of each service; `view` hands them to the engine and the forms.
// Not copyable or movable, as `view` refers to the members.
struct Win32Platform {
  Win32Platform() = default;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Win32FileSystem files;
  Win32System system;
  Win32Clock clock;
  Win32Registry registry;
  Win32IniFiles ini;
  Win32Shell shell;
  Win32Processes processes;
  // On one processor the extraction runs on the window's thread alone; on more, the whole entries
  // of a payload of many go to as many helper processes as there are workers.
  Win32Workers workers{ExtractionWorkerCount()};
  Win32Helpers helpers{workers.Count()};
  Platform view{files,     system, clock, registry, ini, shell, processes,
                workers.Count() > 1 ? &workers : nullptr, workers.Count() > 1 ? &helpers : nullptr};
};

// Limits where DLLs are looked for to the system folder, so that a DLL planted beside the
// installer (a downloads folder, say) is never loaded: SetDefaultDllDirectories(
// LOAD_LIBRARY_SEARCH_SYSTEM32) where the system has it (looked up, as older systems lack it),
// and SetDllDirectoryA("") to drop the current folder. Call first thing in WinMain. Returns
// whether the system-folder-only search is in force (false on a system without it; the current
// folder is dropped either way).
bool RestrictDllSearchToSystemFolder();

}  // namespace platform

// The process list through the ToolHelp functions, and ending processes.
#pragma once

#include "platform/platform.h"

namespace platform {

class Win32Processes : public Processes {
 public:
  // CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0) walked with Process32FirstW/Process32NextW,
  // each name as program text (platform/text.h). The three functions are looked up by name in kernel32.dll the first time and kept;
  // nullopt when they are missing or the system refuses the snapshot. The snapshot is closed
  // before returning.
  std::optional<std::vector<ProcessEntry>> Snapshot() override;
  // OpenProcess(PROCESS_TERMINATE, FALSE, id), TerminateProcess(.., 0), CloseHandle. Ending is
  // asynchronous: the process may still be listed for a moment afterwards.
  bool Terminate(uint32_t id) override;
};

}  // namespace platform

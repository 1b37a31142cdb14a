// The "Wait" marker kept in the system's Run key while an installation runs.
#pragma once

#include <string>

#include "platform/platform.h"

namespace install {

enum class RunKeyMode { kWrite, kDelete };

// Opens the Run key of HKEY_LOCAL_MACHINE without creating it and writes `value` under `name`
// (kWrite) or deletes `name` (kDelete); the key is closed in every case. A key that cannot be
// opened: nothing happens. Throws cw::Error("Failed to set data for '<name>'") when a write is
// refused; a failed delete is not reported.
void SetRunKeyValue(platform::Registry& registry, const std::string& name, const std::string& value,
                    RunKeyMode mode);

}  // namespace install

/*
 * Opens the Run key for a single change, setting or deleting one value, and lets the unique_ptr
 * release it on every way out, the throw included.
 */
#include "install/runkey.h"

#include "profile/profile.h"

namespace install {

void SetRunKeyValue(platform::Registry& registry, const std::string& name, const std::string& value,
                    RunKeyMode mode) {
  std::unique_ptr<platform::RegistryKey> key = registry.Open(profile::kRunKey, /*create=*/false);
  if (!key) return;
  if (mode == RunKeyMode::kDelete) {
    key->DeleteValue(name);
    return;
  }
  if (!key->SetString(name, value)) throw cw::Error("Failed to set data for '" + name + "'");
}

}  // namespace install

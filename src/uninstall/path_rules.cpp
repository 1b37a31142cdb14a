#include "uninstall/path_rules.h"

#include "install/paths.h"
#include "payload/stored_path.h"
#include "platform/text.h"

namespace uninstall {
namespace {

// `path` with each character Windows-1252 lacks (an escape, platform/text.h) as one letter: the
// stored-path rule then counts its length in characters, as Windows counts a path, not in the
// escapes' bytes, and judges its names as before (no escape byte is a separator, a dot, a space
// or a reserved character).
std::string InCharacters(const std::string& path) {
  if (!platform::HoldsEscape(path)) return path;
  std::string out;
  for (size_t at = 0; at < path.size();) {
    const size_t size = platform::CharacterSize(path, at);
    out += size == 1 ? path[at] : 'x';
    at += size;
  }
  return out;
}

bool IsUnc(const std::string& path) {
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

// A UNC path's names ("server\share\...") under a drive, so that the stored-path rule judges
// them: "\\?\C:\x" has a "?" and "\\.\C:" a "." name, both refused.
bool SoundUncNames(const std::string& path, size_t min_names) {
  const std::string names = path.substr(2);
  size_t count = 1;
  for (char c : names) count += c == '\\';
  return count >= min_names && payload::IsSoundStoredPath(InCharacters("C:\\" + names));
}

}  // namespace

bool HasShortAlias(const std::string& path) {
  for (size_t at = path.find('~'); at != std::string::npos; at = path.find('~', at + 1)) {
    size_t end = at + 1;
    while (end < path.size() && path[end] >= '0' && path[end] <= '9') ++end;
    if (end > at + 1 && (end == path.size() || path[end] == '.' || path[end] == '\\')) return true;
  }
  return false;
}

bool IsUnder(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
         install::SamePath(path.substr(0, folder.size()), folder);
}

bool IsSoundPath(const std::string& path, const std::string& unc_folder) {
  if (HasShortAlias(path)) return false;
  if (!IsUnc(path)) return payload::IsSoundStoredPath(InCharacters(path));
  // A share's folder: server, share and at least one name below.
  if (!IsUnc(unc_folder) || !SoundUncNames(unc_folder, 3)) return false;
  return (install::SamePath(path, unc_folder) || IsUnder(path, unc_folder)) &&
         SoundUncNames(path, 3);
}

bool IsProtectedFolder(const std::string& folder, const std::vector<std::string>& kept) {
  if (IsUnc(folder)) {
    // "\\server\share" and above.
    size_t names = 1;
    for (size_t i = 2; i < folder.size(); ++i) names += folder[i] == '\\';
    if (names <= 2) return true;
  } else if (folder.size() <= 3) {
    return true;  // "C:\", "C:" and shorter
  }
  for (const std::string& k : kept) {
    if (!k.empty() && (install::SamePath(folder, k) || IsUnder(k, folder))) return true;
  }
  return false;
}

}  // namespace uninstall

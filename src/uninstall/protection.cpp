#include "uninstall/protection.h"

#include <cstring>
#include <memory>

namespace uninstall {
namespace {

using platform::ItemIdentity;

bool Holds(const std::vector<ItemIdentity>& ids, const ItemIdentity& id) {
  for (const ItemIdentity& held : ids) {
    if (held == id) return true;
  }
  return false;
}

// `id` as a key of a set: a record of 60,000 files in thousands of folders asks for every folder
// above every file whether it is a place, which a list would answer by reading all of them.
std::string Key(const ItemIdentity& id) {
  std::string key(12, '\0');
  std::memcpy(&key[0], &id.volume, 4);
  std::memcpy(&key[4], &id.index, 8);
  return key;
}

// Where the names below the root of `path` begin: after "C:\" or "\\server\share\";
// std::string::npos when `path` is a root or no full path at all.
size_t BelowRoot(const std::string& path) {
  size_t at = 0;
  if (path.size() > 2 && path[1] == ':' && path[2] == '\\') {
    at = 3;
  } else if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    at = path.find('\\', 2);
    if (at != std::string::npos) at = path.find('\\', at + 1);
    if (at == std::string::npos) return at;
    ++at;
  } else {
    return std::string::npos;
  }
  return at < path.size() ? at : std::string::npos;
}

}  // namespace

Protection::Protection(platform::FileSystem& files, const std::vector<std::string>& kept,
                       const std::string& windows, const std::string& system,
                       const std::vector<std::string>& shell)
    : files_(files), windows_folder_(files.IdentityOf(windows)),
      system_folder_(files.IdentityOf(system)) {
  for (const auto* id : {&windows_folder_, &system_folder_}) {
    if (*id) windows_.push_back(**id);
  }
  for (const std::string& folder : kept) {
    if (std::optional<ItemIdentity> id = files_.IdentityOf(folder)) kept_.push_back(*id);
    // The folders above it, by the system's names for them (each followed where it leads).
    Way(folder);
    for (const ItemIdentity& id : ids_) above_.push_back(id);
  }
  for (const std::string& folder : shell) {
    if (std::optional<ItemIdentity> id = files_.IdentityOf(folder)) shell_.push_back(*id);
  }
}

bool Protection::Way(const std::string& final_path) {
  const size_t name = final_path.rfind('\\');
  if (last_folder_.size() == name && final_path.compare(0, name, last_folder_) == 0) {
    return last_known_;
  }
  const size_t below = BelowRoot(final_path);
  bool known = below != std::string::npos;
  if (!known) ids_.clear();
  size_t level = 0;
  bool shared = true;  // so far the last folder's way too: its identities hold
  for (size_t at = known ? final_path.find('\\', below) : below;
       at != std::string::npos && at <= name; at = final_path.find('\\', at + 1), ++level) {
    if (shared && level < ids_.size() && at <= last_folder_.size() &&
        (at == last_folder_.size() || last_folder_[at] == '\\') &&
        final_path.compare(0, at, last_folder_, 0, at) == 0) {
      continue;
    }
    shared = false;
    ids_.resize(level);
    std::optional<ItemIdentity> id = files_.IdentityOf(final_path.substr(0, at));
    if (!id) {
      known = false;
      break;
    }
    ids_.push_back(*id);
  }
  // ids_ holds the identities of last_folder_'s way, as far as they could be told.
  if (known) ids_.resize(level);
  last_folder_.assign(final_path, 0, name);
  return last_known_ = known;
}

bool Protection::InWindows() const {
  for (const ItemIdentity& id : ids_) {
    if (Holds(windows_, id)) return true;
  }
  return false;
}

bool Protection::Protected(const ItemIdentity& id) const {
  return Holds(kept_, id) || Holds(above_, id);
}

bool Protection::AddPlace(const std::string& folder) {
  std::unique_ptr<platform::Item> item = files_.OpenItem(folder);
  if (!item || item->kind != platform::PathKind::kFolder || item->link ||
      Protected(item->identity) || !Way(item->final_path) || InWindows()) {
    return false;
  }
  places_.Insert(Key(item->identity));
  return true;
}

bool Protection::Allows(const platform::Item& item, Role role, const std::string& path) {
  if ((item.kind == platform::PathKind::kFolder) != (role == Role::kFolder) ||
      !Way(item.final_path)) {
    return false;
  }
  if (role == Role::kSystemFile || role == Role::kOwnFile) {
    // Right in that folder, however the folders above it are reached.
    const std::optional<ItemIdentity>& folder =
        role == Role::kSystemFile ? system_folder_ : windows_folder_;
    return !item.link && folder && !ids_.empty() && ids_.back() == *folder;
  }
  if (InWindows()) return false;
  if (role == Role::kFolder) {
    // A link goes as a link, but not one onto a protected folder.
    const std::optional<ItemIdentity> what = item.link ? files_.IdentityOf(path) : item.identity;
    return !what || !Protected(*what);
  }
  // Deepest first, the first folder that is a place (the shell's folders, for a shortcut) or a
  // protected one decides.
  for (auto id = ids_.rbegin(); id != ids_.rend(); ++id) {
    if (role == Role::kShortcut ? Holds(shell_, *id) : places_.Contains(Key(*id))) return true;
    if (Protected(*id)) return false;
  }
  return false;
}

}  // namespace uninstall

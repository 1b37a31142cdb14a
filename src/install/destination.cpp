#include "install/destination.h"

#include "install/paths.h"
#include "install/record.h"
#include "payload/layout.h"
#include "profile/profile.h"

namespace install {

std::string DestinationFor(const std::string& stored_path, const std::string& install_folder,
                           const std::string& system_folder) {
  const std::string default_folder = profile::kDefaultInstallFolder;
  if (install_folder == default_folder) return stored_path;
  // With default C:\P and chosen D:\Q, C:\P\sub\a.dll becomes D:\Q\sub\a.dll. The backslash test
  // keeps C:\Px\a.dll out of this case.
  if (stored_path.size() > default_folder.size() + 1 &&
      stored_path[default_folder.size()] == '\\' &&
      SamePath(stored_path.substr(0, default_folder.size()), default_folder)) {
    return install_folder + stored_path.substr(default_folder.size());
  }
  const std::string name = payload::FileNamePart(stored_path);
  for (const char* file : profile::kApplicationFiles) {
    if (name == file) return install_folder + "\\" + name;
  }
  return system_folder + "\\" + name;
}

bool ForceDirectories(platform::FileSystem& files, const std::string& path, PathSet* made) {
  std::string dir = path;
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  if (dir.size() < 3 || files.FolderExists(dir)) return true;
  size_t cut = dir.find_last_of('\\');
  if (cut != std::string::npos && !ForceDirectories(files, dir.substr(0, cut), made))
    return false;
  if (files.CreateFolder(dir)) {
    if (made) made->Insert(dir);
    return true;
  }
  return files.FolderExists(dir);
}

bool MakeFolder(Context& context, const std::string& folder) {
  try {
    if (context.folders_known.Contains(folder)) return true;
    if (context.due) context.due->Keep(folder, KeptAs::kFolder);
    platform::FileSystem& files = context.platform.files;
    bool there = false;
    if (context.record && files.FolderExists(folder)) {
      // There already: found, unless an installation of ours made it.
      context.record->Add(Item::kFound, folder);
      there = true;
    } else {
      there = ForceDirectories(files, folder, &context.folders_made);
    }
    if (there) context.folders_known.Insert(folder);
    return there;
  } catch (const std::exception&) {
    return false;
  }
}

void PrepareDestination(Context& context, const std::string& destination) {
  const size_t cut = destination.find_last_of('\\');
  if (cut == std::string::npos) return;
  // A file due for removal is one an earlier installation made (Keep notes it as ours).
  const bool was_due = context.due && context.due->Keep(destination, KeptAs::kFile);
  const std::string folder = destination.substr(0, cut);
  MakeFolder(context, folder);
  if (!context.record || was_due) return;
  try {
    // Listed already (an earlier entry for the same file, or an earlier installation made it):
    // the file system need not be asked.
    if (context.record->Has(Item::kFile, destination)) return;
    // Asking costs a lookup of a name that is not there, which Wine answers by reading the whole
    // folder: for small files, the most of this thread's time per entry.
    if (context.folders_made.Contains(folder) ||
        context.platform.files.KindOf(destination) == platform::PathKind::kNone) {
      context.record->Add(Item::kFile, destination);
    }
  } catch (const std::exception&) {
  }
}

}  // namespace install

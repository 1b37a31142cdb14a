#include "tools/pack/manifest.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "payload/layout.h"
#include "payload/stored_path.h"
#include "tools/pack/cp1252.h"
#include "tools/pack/host_files.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

// The Windows-1252 bytes of a stored path. `whole` says it names a file, so the stored-path rule
// applies; a folder line's stored folder is only the start of its files' paths.
std::string StoredPath(const std::string& utf8, const std::string& where, bool whole = true) {
  if (utf8.empty()) throw PackError(where + ": empty stored path");
  std::string bad;
  auto bytes = Utf8ToCp1252(utf8, &bad);
  if (!bytes)
    throw PackError(where + ": stored path \"" + EscapedUtf8(utf8) +
                    "\" holds a character Windows-1252 cannot hold (" + bad + ")");
  if (bytes->size() >= payload::kPathFieldSize)
    throw PackError(where + ": stored path is " + std::to_string(bytes->size()) +
                    " bytes long; it must stay under " +
                    std::to_string(payload::kPathFieldSize));
  const payload::PathFault fault = whole ? payload::CheckStoredPath(*bytes) : payload::PathFault::kNone;
  if (fault != payload::PathFault::kNone)
    throw PackError(where + ": stored path \"" + EscapedUtf8(utf8) + "\" is refused: " +
                    payload::Describe(fault));
  return *bytes;
}


void ExpandFolder(const std::string& stored_folder, const fs::path& folder, int line,
                  const std::string& where, std::vector<ManifestEntry>& out) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    throw PackError(where + ": source folder " + Utf8Path(folder) + " does not exist");
  std::vector<std::string> relative;
  // Links are followed, to folders as to files, as a link named as a source is; the Windows
  // packer's walk takes junctions and folder links for the folders they lead to likewise.
  fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, ec);
  fs::recursive_directory_iterator end;
  if (ec) throw PackError(where + ": cannot read folder " + Utf8Path(folder) + ": " + ec.message());
  // The folders the walk is in, outermost first; the top one without its trailing separator,
  // which the Windows C library cannot take.
  std::vector<fs::path> inside{folder.has_filename() ? folder : folder.parent_path()};
  for (; it != end; it.increment(ec)) {
    if (ec) throw PackError(where + ": cannot read folder " + Utf8Path(folder) + ": " + ec.message());
    if (it->is_directory(ec)) {
      // A link back to a folder the walk is inside would never end.
      inside.resize(static_cast<size_t>(it.depth()) + 1);
      for (const fs::path& outer : inside) {
        std::error_code same_ec;
        if (fs::equivalent(it->path(), outer, same_ec))
          throw PackError(where + ": source " + Utf8Path(it->path()) + " links back to " +
                          Utf8Path(outer) + ", a folder it is inside");
      }
      inside.push_back(it->path());
      continue;
    }
    // A FIFO would block the read or never end, a device likewise: refused, as they are when
    // named as a source, rather than left out of the product unsaid.
    if (!it->is_regular_file(ec))
      throw PackError(where + ": source " + Utf8Path(it->path()) + " is not a regular file");
    // Named by where it is in the folder, never by where a link leads (fs::relative would
    // resolve links). "/" between names on every system, so that the order and the stored paths
    // are the same.
    std::string name = Utf8Path(it->path().lexically_relative(folder));
    std::replace(name.begin(), name.end(), static_cast<char>(fs::path::preferred_separator), '/');
    relative.push_back(name);
  }
  // A folder that cannot be opened ends the walk with the error set, never inside the loop.
  if (ec) throw PackError(where + ": cannot read folder " + Utf8Path(folder) + ": " + ec.message());
  std::sort(relative.begin(), relative.end());
  std::string prefix = stored_folder;
  if (prefix.back() != '\\') prefix += '\\';
  for (const std::string& r : relative) {
    std::string stored = prefix + r;
    std::replace(stored.begin(), stored.end(), '/', '\\');
    out.push_back({StoredPath(stored, where + " (" + EscapedUtf8(r) + ")"), Utf8Path(folder / HostPath(r)), line});
  }
}

}  // namespace

std::vector<ManifestEntry> ParseManifest(const std::string& text, const std::string& folder,
                                         const std::string& name) {
  std::vector<ManifestEntry> out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    std::string where = name + ":" + std::to_string(number);
    size_t tab = line.find('\t');
    if (tab == std::string::npos)
      throw PackError(where + ": expected \"<stored path><TAB><source>\", found no TAB");
    if (line.find('\t', tab + 1) != std::string::npos)
      throw PackError(where + ": more than one TAB on the line");
    std::string stored = line.substr(0, tab), source = line.substr(tab + 1);
    if (source.empty()) throw PackError(where + ": empty source");
    fs::path source_path = HostPath(source);
    if (source_path.is_relative() && folder != ".") source_path = HostPath(folder) / source_path;
    if (EndsWithSeparator(source)) {
      if (stored.empty()) throw PackError(where + ": empty stored path");
      StoredPath(stored, where, /*whole=*/false);  // each file's path is checked whole
      ExpandFolder(stored, source_path, number, where, out);
    } else {
      out.push_back({StoredPath(stored, where), Utf8Path(source_path), number});
    }
  }
  if (out.empty()) throw PackError(name + ": no entries; an installer carries at least one file");
  // Two entries for one destination: the second would overwrite the first on every machine.
  std::map<std::string, size_t> seen;  // folded stored path -> its first entry
  for (size_t i = 0; i < out.size(); ++i) {
    auto [first, fresh] = seen.emplace(FoldCaseCp1252(out[i].stored_path), i);
    if (fresh) continue;
    const ManifestEntry& earlier = out[first->second];
    throw PackError(name + ":" + std::to_string(out[i].line) + ": stored path \"" +
                    EscapedCp1252(out[i].stored_path) + "\" is stored already by line " +
                    std::to_string(earlier.line) +
                    (earlier.stored_path == out[i].stored_path ? "" : " (letter case aside)"));
  }
  return out;
}

std::vector<ManifestEntry> ReadManifest(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(SystemPath(HostPath(path)), ec))
    throw PackError("cannot read manifest " + path + ": no such file");
  FilePtr in(OpenHostFile(path, "rb"));
  if (!in) throw PackError("cannot read manifest " + path);
  std::string text;
  char buffer[64 * 1024];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) text.append(buffer, n);
  if (std::ferror(in.get())) throw PackError("cannot read manifest " + path);
  std::string folder = Utf8Path(HostPath(path).parent_path());
  if (folder.empty()) folder = ".";
  return ParseManifest(text, folder, path);
}

std::string Where(const ManifestEntry& entry, const std::string& manifest) {
  return manifest + ":" + std::to_string(entry.line) + ": " + entry.source;
}

}  // namespace pack

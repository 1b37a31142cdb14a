// The packer's manifest: one entry a line, "<stored Windows path><TAB><source>", in installer
// order. Blank lines and lines starting with "#" are skipped; a UTF-8 byte-order mark and CR
// line ends are accepted. A relative source is taken from the manifest's folder. A source ending
// in "/" maps a whole folder: every file under it, in byte order of its relative path, stored
// under the stored path as a folder ("dest\sub\file").
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace pack {

// A refusal the packer reports in one line and exits non-zero for.
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ManifestEntry {
  std::string stored_path;  // Windows-1252, 1 to 259 bytes, keeps the stored-path rule
  std::string source;       // host path of the file to carry
  int line = 0;             // line of the manifest it comes from, 1-based
};

// Parses manifest text; `folder` is the folder relative sources are taken from, `name` is used in
// messages ("<name>:<line>: ..."). Folder lines are expanded by reading the folder.
// Throws PackError for a line without its TAB or with a second one, an empty stored path or
// source, a stored path that is not valid UTF-8, holds a character Windows-1252 cannot hold,
// takes 260 bytes or more or breaks the stored-path rule (payload/stored_path.h), two entries
// whose stored paths differ in letter case at most, no entry at all, for a folder that cannot
// be read, and for a link in a folder that leads back to a folder the walk is inside (links are
// followed, and their files named by where the link is). Texts from the manifest appear in
// messages escaped (pack::EscapedUtf8).
std::vector<ManifestEntry> ParseManifest(const std::string& text, const std::string& folder,
                                         const std::string& name);

// "<manifest>:<line>: <source>", where messages about `entry` begin.
std::string Where(const ManifestEntry& entry, const std::string& manifest);

// Reads and parses the manifest file at `path`. Throws PackError when it cannot be read.
std::vector<ManifestEntry> ReadManifest(const std::string& path);

}  // namespace pack

// Paths as Windows names items: the installation's record, the uninstaller and the search for
// the product's running programs compare them so.
#pragma once

#include <string>
#include <vector>

namespace install {

// Whether two paths (or file names) name the same item: equal but for the letter case of a-z,
// as Windows compares names.
bool SamePath(const std::string& a, const std::string& b);
// Appends `path` unless `list` holds it already (SamePath).
void AddOnce(std::vector<std::string>& list, const std::string& path);

}  // namespace install

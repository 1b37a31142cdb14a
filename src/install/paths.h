// Paths as Windows names items: the installation's record, the uninstaller and the search for
// the product's running programs compare them so.
#pragma once

#include <string>
#include <vector>

namespace install {

// Whether two paths (or file names) name the same item: equal but for the letter case of a-z,
// as Windows compares names.
bool SamePath(const std::string& a, const std::string& b);
// `path` with A-Z in lower case: equal for two paths exactly when SamePath holds.
std::string FoldedPath(const std::string& path);
// `path` with each run of backslashes after its first two characters made one, and without a
// backslash at its end but a drive root's ("C:\\"): the same item, as Windows reads it.
// Installers before the folder box was tidied built "C:\\Glim\\\\a.exe" from a folder typed
// with a backslash at its end; the uninstaller's rules judge such a path in this form.
std::string TidySeparators(const std::string& path);
// Appends `path` unless `list` holds it already (SamePath). Linear: for short lists only.
void AddOnce(std::vector<std::string>& list, const std::string& path);

// A set of paths compared as SamePath compares them; each look-up costs the same however many
// are held (open addressing over the folded paths: leaner in the stub than the library's hash
// table).
class PathSet {
 public:
  // `fold_case` false: paths are held as they are spelt, letter case included.
  explicit PathSet(bool fold_case = true) : fold_(fold_case) {}

  // True when `path` was not held before. Throws std::bad_alloc.
  bool Insert(const std::string& path);
  bool Contains(const std::string& path) const;
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }

 private:
  // The slot holding `folded`, or the empty one where it would go; `slots_` is not empty.
  size_t Find(const std::string& folded) const;

  std::vector<std::string> slots_;  // an empty one is free
  size_t count_ = 0;                // paths held
  bool fold_;
};

}  // namespace install

/*
 * Compares paths byte by byte with only A-Z folded, and builds duplicate-free lists on that
 * comparison; the spelling added first is the one kept.
 */
#include "install/paths.h"

namespace install {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

bool SamePath(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

void AddOnce(std::vector<std::string>& list, const std::string& path) {
  for (const std::string& p : list) {
    if (SamePath(p, path)) return;
  }
  list.push_back(path);
}

}  // namespace install

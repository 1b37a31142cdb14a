/*
 * Folds A-Z to lower case for comparing paths, and keeps a hash set of paths with linear probing.
 * Insert enlarges the table before it probes, so a free slot remains and the search in Find ends.
 */
#include "install/paths.h"

#include <cstdint>

namespace install {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

size_t Hash(const std::string& text) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : text) h = (h ^ uint8_t(c)) * 16777619u;
  return h;
}

}  // namespace

bool SamePath(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string FoldedPath(const std::string& path) {
  std::string folded = path;
  for (char& c : folded) c = Lower(c);
  return folded;
}

std::string TidySeparators(const std::string& path) {
  std::string tidy = path.substr(0, 2);
  for (size_t i = tidy.size(); i < path.size(); ++i) {
    // The first two characters were copied as they are, so the "\\" opening a network path
    // survives; "C:\\Glim\\" becomes "C:\Glim".
    if (path[i] != '\\' || tidy.size() <= 2 || tidy.back() != '\\') tidy += path[i];
  }
  if (tidy.size() > 3 && tidy.back() == '\\') tidy.pop_back();
  return tidy;
}

void AddOnce(std::vector<std::string>& list, const std::string& path) {
  for (const std::string& p : list) {
    if (SamePath(p, path)) return;
  }
  list.push_back(path);
}

size_t PathSet::Find(const std::string& folded) const {
  // Masking replaces a modulo only while the slot count is a power of two, which 16 and doubling
  // keep.
  const size_t mask = slots_.size() - 1;
  size_t at = Hash(folded) & mask;
  while (!slots_[at].empty() && slots_[at] != folded) at = (at + 1) & mask;
  return at;
}

bool PathSet::Insert(const std::string& path) {
  // With 16 slots, eight paths fit; at the ninth, 18 > 16 doubles the table.
  if (2 * (count_ + 1) > slots_.size()) {
    // Grown to four times what is held, at least 16 slots: at most half of them are taken.
    std::vector<std::string> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? 16 : 2 * old.size());
    for (std::string& slot : old)
      if (!slot.empty()) slots_[Find(slot)] = std::move(slot);
  }
  std::string folded = fold_ ? FoldedPath(path) : path;
  std::string& slot = slots_[Find(folded)];
  if (!slot.empty()) return false;
  slot = std::move(folded);
  ++count_;
  return true;
}

bool PathSet::Contains(const std::string& path) const {
  // Without slots, Find's mask would wrap round and index past the vector.
  return !slots_.empty() && !slots_[Find(fold_ ? FoldedPath(path) : path)].empty();
}

}  // namespace install

#include "install/paths.h"

#include <cstdint>

namespace install {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// No path holds a zero byte: the mark of an erased slot.
const char kGone[] = {'\0', '\0'};
bool IsGone(const std::string& slot) { return slot.size() == 1 && slot[0] == '\0'; }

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

void AddOnce(std::vector<std::string>& list, const std::string& path) {
  for (const std::string& p : list) {
    if (SamePath(p, path)) return;
  }
  list.push_back(path);
}

size_t PathSet::Find(const std::string& folded) const {
  const size_t mask = slots_.size() - 1;
  size_t at = Hash(folded) & mask;
  size_t free_at = SIZE_MAX;
  for (;; at = (at + 1) & mask) {
    const std::string& slot = slots_[at];
    if (slot.empty()) return free_at != SIZE_MAX ? free_at : at;
    if (IsGone(slot)) {
      if (free_at == SIZE_MAX) free_at = at;
    } else if (slot == folded) {
      return at;
    }
  }
}

bool PathSet::Insert(const std::string& path) {
  if (2 * (used_ + 1) > slots_.size()) {
    // Grown (or cleared of erased slots) to twice what is held, at least 16 slots.
    std::vector<std::string> old;
    old.swap(slots_);
    size_t size = 16;
    while (size < 4 * (count_ + 1)) size *= 2;
    slots_.resize(size);
    used_ = count_;
    for (std::string& slot : old) {
      if (!slot.empty() && !IsGone(slot)) slots_[Find(slot)] = std::move(slot);
    }
  }
  std::string folded = fold_ ? FoldedPath(path) : path;
  std::string& slot = slots_[Find(folded)];
  if (!slot.empty() && !IsGone(slot)) return false;
  if (slot.empty()) ++used_;
  slot = std::move(folded);
  ++count_;
  return true;
}

bool PathSet::Contains(const std::string& path) const {
  if (slots_.empty()) return false;
  const std::string folded = fold_ ? FoldedPath(path) : path;
  const std::string& slot = slots_[Find(folded)];
  return !slot.empty() && !IsGone(slot);
}

bool PathSet::Erase(const std::string& path) {
  if (slots_.empty()) return false;
  const std::string folded = fold_ ? FoldedPath(path) : path;
  std::string& slot = slots_[Find(folded)];
  if (slot.empty() || IsGone(slot)) return false;
  slot.assign(kGone, 1);
  --count_;
  return true;
}

}  // namespace install

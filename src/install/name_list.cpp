#include "install/name_list.h"

namespace install {

void AppendNameList(profile::Language language, const profile::TextPair& intro,
                    const std::vector<std::string>& names, std::string& out) {
  if (names.empty()) return;
  if (!out.empty()) out += "\n\n";
  out += intro.In(language);
  const size_t listed = names.size() < kFailureReportListed ? names.size() : kFailureReportListed;
  for (size_t i = 0; i < listed; ++i) out += "\n" + ShownName(names[i]);
  if (names.size() > listed) {
    out += "\n";
    out += kMorePrefix.In(language);
    out += std::to_string(names.size() - listed);
    out += kMoreSuffix.In(language);
  }
}

std::string ShownName(const std::string& name) {
  std::string shown = name;
  for (char& c : shown) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127 || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
      c = '?';
  }
  if (shown.size() <= kShownNameMax) return shown;
  constexpr size_t kHead = 30, kCut = 3, kTail = kShownNameMax - kHead - kCut;
  return shown.substr(0, kHead) + "..." + shown.substr(shown.size() - kTail);
}

}  // namespace install

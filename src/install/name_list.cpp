/*
 * Builds the name lists shown in messages: AppendNameList adds one titled, bounded block to the
 * caller's string and passes each listed name through ShownName, which replaces unprintable bytes
 * and shortens long names. Neither keeps state, so several lists can be appended to the same
 * string in turn.
 */
#include "install/name_list.h"

#include "platform/text.h"

namespace install {

void AppendNameList(profile::Language language, const profile::TextPair& intro,
                    const std::vector<std::string>& names, std::string& out) {
  if (names.empty()) return;
  if (!out.empty()) out += "\n\n";
  out += intro.In(language);
  const size_t listed = names.size() < kFailureReportListed ? names.size() : kFailureReportListed;
  for (size_t i = 0; i < listed; ++i) out += "\n" + ShownName(names[i]);
  // With 18 names, 15 are listed and the last line reads "... and 3 more".
  if (names.size() > listed) {
    out += "\n";
    out += kMorePrefix.In(language);
    out += std::to_string(names.size() - listed);
    out += kMoreSuffix.In(language);
  }
}

std::string ShownName(const std::string& name) {
  // Character by character: a character that Windows-1252 lacks is one escape, shown whole.
  const size_t characters = platform::Utf16Length(name);
  const bool cut = characters > kShownNameMax;
  // The tail gets 100 - 30 - 3 = 67 characters: a name of 120 shows characters 0 to 29, the dots,
  // then 53 to 119.
  constexpr size_t kHead = 30, kCut = 3, kTail = kShownNameMax - kHead - kCut;
  std::string shown;
  size_t index = 0;
  for (size_t at = 0; at < name.size(); ++index) {
    const size_t size = platform::CharacterSize(name, at);
    if (cut && index == kHead) shown += "...";
    if (!cut || index < kHead || index >= characters - kTail) {
      const unsigned char b = static_cast<unsigned char>(name[at]);
      if (size == 1 && (b < 32 || b == 127 || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 ||
                        b == 0x9D)) {
        shown += '?';
      } else {
        shown.append(name, at, size);
      }
    }
    at += size;
  }
  return shown;
}

}  // namespace install

// Lists of names as messages show them to the user: the installation's failure report and the
// uninstaller's last message. Texts are Windows-1252 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "profile/language.h"

namespace install {

// How many names of each list a message shows before "... and N more".
inline constexpr size_t kFailureReportListed = 15;
// Names longer than this many characters are shown cut in the middle, "C:\Pro...\file.dll".
inline constexpr size_t kShownNameMax = 100;

// After the names shown: kMorePrefix, the number of names left out, then kMoreSuffix.
inline constexpr profile::TextPair kMorePrefix = {"... and ", "... et "};
inline constexpr profile::TextPair kMoreSuffix = {" more", " de plus"};

// `name` as the user is shown it: every byte that Windows-1252 does not print (below 32, 127 and
// the five unassigned 81 8D 8F 90 9D) becomes "?", a character Windows-1252 lacks stays whole
// (platform/text.h), and a name longer than kShownNameMax characters keeps its beginning and its
// end around "...", kShownNameMax characters in all. Never fails.
std::string ShownName(const std::string& name);

// Appends, after a blank line when `out` holds something, `intro` and the first
// kFailureReportListed of `names`, one a line, each shown by ShownName, then "... and N more";
// nothing when `names` is empty. Never fails.
void AppendNameList(profile::Language language, const profile::TextPair& intro,
                    const std::vector<std::string>& names, std::string& out);

}  // namespace install

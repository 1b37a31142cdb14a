/*
 * Builds the closing message in one string: an optional damage notice, the removal sentence, then
 * the three lists, each appended to the text so far.
 */
#include "uninstall/texts.h"

#include "install/name_list.h"

namespace uninstall {

std::string FinalMessage(Language language, bool record_damaged,
                         const std::vector<std::string>& at_restart,
                         const std::vector<std::string>& left,
                         const std::vector<std::string>& refused) {
  std::string out;
  if (record_damaged) {
    // Plain assignment works as out is still empty.
    out = kRecordDamaged.In(language);
    out += "\n\n";
  }
  out += kRemoved.In(language);
  install::AppendNameList(language, kAtRestartIntro, at_restart, out);
  install::AppendNameList(language, kLeftIntro, left, out);
  install::AppendNameList(language, kRefusedIntro, refused, out);
  return out;
}

}  // namespace uninstall

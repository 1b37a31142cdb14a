#include "ui/folder_page.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "profile/profile.h"
#include "ui/texts.h"

namespace ui {

namespace {

// Rounds to hundredths the way the product always has: by 0.01, nearest integer with ties to
// even, times 0.01, all in double.
double RoundToHundredths(double value) {
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value / 0.01) * 0.01;
  std::fesetround(saved);
  return rounded;
}

}  // namespace

std::optional<double> DiskSpaceFigure(platform::FileSystem& files, const std::string& path) {
  const std::optional<platform::DiskSpace> space = files.GetDiskSpace(path);
  if (!space) return std::nullopt;
  double figure = static_cast<double>(space->total_free);
  for (int i = 0; i < 3; ++i) figure /= 1024.0;
  return RoundToHundredths(figure);
}

std::string FormatFigure(double figure, char decimal_separator) {
  char text[64];
#ifdef _WIN32
  // The C runtime's own formatter: the portable one would add some 40 KB to the installer.
  _snprintf(text, sizeof text, "%.15G", figure);
  text[sizeof text - 1] = '\0';
#else
  std::snprintf(text, sizeof text, "%.15G", figure);
#endif
  std::string out;
  // "%.15G" already drops trailing zeros and a lone point; only its exponent ("E+20", or
  // "E+020" from the C runtime) differs from the general format, which writes "1E20" and "1E-5".
  const char* p = text;
  for (; *p && *p != 'E'; ++p) out += *p == '.' ? decimal_separator : *p;
  if (*p == 'E') {
    out += 'E';
    const int exponent = std::atoi(p + 1);
    out += std::to_string(exponent);
  }
  return out;
}

std::string FreeSpaceText(platform::FileSystem& files, platform::System& system) {
  const std::optional<double> figure = DiskSpaceFigure(files, "C:\\");
  if (!figure) return std::string();
  return FormatFigure(*figure, system.DecimalSeparator()) + kFreeSpaceUnit;
}

std::string BrowsedInstallFolder(const std::string& picked) {
  if (picked == profile::kStandardProductFolder) return picked;
  std::string folder = picked;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder + profile::kProductFolderName;
}

bool IsDrivePath(const std::string& folder) {
  if (folder.size() < 3) return false;
  const char drive = folder[0];
  const bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  return letter && folder[1] == ':' && folder[2] == '\\';
}

}  // namespace ui

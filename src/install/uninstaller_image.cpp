#include "install/uninstaller_image.h"

#include <memory>

#include "install/paths.h"
#include "install/settings_file.h"
#include "payload/layout.h"
#include "payload/pe_image.h"
#include "payload/reader.h"

namespace install {

uint32_t PeChecksum(const std::string& image, size_t checksum_at) {
  uint32_t sum = 0;
  for (size_t i = 0; i < image.size(); i += 2) {
    uint32_t word = uint8_t(image[i]);
    if (i + 1 < image.size()) word |= uint32_t(uint8_t(image[i + 1])) << 8;
    if (i >= checksum_at && i < checksum_at + 4) word = 0;
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return sum + uint32_t(image.size());
}

void StandAloneImage(std::string& image) {
  const std::optional<payload::PeLayout> layout = payload::ReadPeLayout(image);
  if (!layout || !layout->security_entry_at) return;
  if (layout->table.offset == 0 && layout->table.size == 0) return;
  uint8_t* const bytes = reinterpret_cast<uint8_t*>(&image[0]);
  // The table lies after the image (after the payload; a signed stub cannot be packed), so only
  // the pointer to it is copied.
  uint8_t* const directory = bytes + *layout->security_entry_at;
  payload::WriteU32(directory, 0);
  payload::WriteU32(directory + 4, 0);
  // The checksum covered the directory: computed anew over the copy, when there was one.
  const size_t checksum = static_cast<size_t>(layout->checksum_at);
  if (payload::ReadU32(bytes + checksum) != 0)
    payload::WriteU32(bytes + checksum, PeChecksum(image, checksum));
}

void WriteUninstaller(platform::FileSystem& files, const std::string& own_file,
                      uint64_t image_end, const std::string& path) {
  std::string image(static_cast<size_t>(image_end), '\0');
  {
    std::unique_ptr<platform::File> in = files.OpenRead(own_file);
    in->Seek(0);
    payload::ReadExact(*in, reinterpret_cast<uint8_t*>(&image[0]), image.size());
  }
  StandAloneImage(image);
  std::unique_ptr<platform::File> out = files.Create(path);
  out->Write(image.data(), image.size());
}

void LeaveUninstaller(platform::Platform& platform, const payload::PayloadPlace& place,
                      Journal& record, DueRemovals& due, Failures& failures) {
  const std::string windows = platform.system.WindowsFolder();
  const std::string uninstaller = UninstallerPath(windows);
  const std::string record_path = RecordPath(windows);
  due.Keep(uninstaller, KeptAs::kListedElsewhere);
  due.Keep(record_path, KeptAs::kListedElsewhere);
  try {
    WriteUninstaller(platform.files, platform.system.ModuleFileName(), place.image_end, uninstaller);
  } catch (const std::exception&) {
    failures.files.push_back(uninstaller);
  }
  try {
    // Also when the installation stopped before its settings were all written: the uninstaller
    // reads what is there and removes what it finds.
    record.Add(Item::kSettings, SettingsFilePath(windows));
    record.Seal(platform.files, record_path);
  } catch (const std::exception&) {
    failures.files.push_back(record_path);
  }
}

}  // namespace install

#include "install/uninstaller_image.h"

#include <memory>

#include "install/paths.h"
#include "install/settings_file.h"
#include "payload/reader.h"

namespace install {
namespace {

// Offsets within a 32-bit PE file.
constexpr size_t kNewHeaderOffsetAt = 0x3C;     // e_lfanew, from the start of the file
constexpr size_t kOptionalHeaderAt = 24;        // after "PE\0\0" and the file header
constexpr uint16_t kPe32Magic = 0x10B;
constexpr size_t kChecksumAt = 64;              // within the optional header
constexpr size_t kDirectoryCountAt = 92;        // NumberOfRvaAndSizes
constexpr size_t kSecurityDirectoryAt = 96 + 4 * 8;  // data directory 4, IMAGE_DIRECTORY_ENTRY_SECURITY

uint32_t Get32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Get16(const std::string& b, size_t at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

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
  if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') return;
  const size_t pe = Get32(image, kNewHeaderOffsetAt);
  const size_t optional = pe + kOptionalHeaderAt;
  if (pe > image.size() || image.size() - pe < kOptionalHeaderAt + kSecurityDirectoryAt + 8 ||
      image.compare(pe, 4, std::string("PE\0\0", 4)) != 0 ||
      Get16(image, optional) != kPe32Magic) {
    return;
  }
  if (Get32(image, optional + kDirectoryCountAt) <= 4) return;  // no security directory
  const size_t directory = optional + kSecurityDirectoryAt;
  if (Get32(image, directory) == 0 && Get32(image, directory + 4) == 0) return;
  // The table lies after the payload (a signed stub cannot be packed), so only the pointer to it
  // is copied.
  Put32(image, directory, 0);
  Put32(image, directory + 4, 0);
  // The checksum covered the directory: computed anew over the copy, when there was one.
  const size_t checksum = optional + kChecksumAt;
  if (Get32(image, checksum) != 0) Put32(image, checksum, PeChecksum(image, checksum));
}

void WriteUninstaller(platform::FileSystem& files, const std::string& own_file,
                      uint32_t payload_start, const std::string& path) {
  std::string image(payload_start, '\0');
  {
    std::unique_ptr<platform::File> in = files.OpenRead(own_file);
    in->Seek(0);
    payload::ReadExact(*in, reinterpret_cast<uint8_t*>(&image[0]), image.size());
  }
  StandAloneImage(image);
  std::unique_ptr<platform::File> out = files.Create(path);
  out->Write(image.data(), image.size());
}

void LeaveUninstaller(platform::Platform& platform, uint32_t payload_start, Record& record,
                      Failures& failures) {
  const std::string windows = platform.system.WindowsFolder();
  const std::string uninstaller = UninstallerPath(windows);
  try {
    WriteUninstaller(platform.files, platform.system.ModuleFileName(), payload_start, uninstaller);
  } catch (const std::exception&) {
    failures.files.push_back(uninstaller);
  }
  // Reached only when every settings value was written.
  AddOnce(record.settings, SettingsFilePath(windows));
  const std::string record_path = RecordPath(windows);
  Record earlier;
  if (ReadRecord(platform.files, record_path, earlier) == RecordState::kRead) {
    MergeRecord(record, earlier);
  }
  try {
    WriteRecord(platform.files, record_path, record);
  } catch (const std::exception&) {
    failures.files.push_back(record_path);
  }
}

}  // namespace install

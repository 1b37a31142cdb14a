#include "tests/unit/install/fixture.h"

#include <zlib.h>

#include "payload/layout.h"
#include "install/installation.h"
#include "payload/writer.h"
#include "platform/error.h"

namespace installtest {

std::string EntryHeader(const std::string& stored_path, uint32_t compressed, uint32_t uncompressed,
                        uint32_t crc) {
  auto h = payload::SerializeEntryHeader({stored_path, compressed, uncompressed, crc});
  return std::string(h.begin(), h.end());
}

std::string Trailer(int32_t entry_count, uint32_t payload_start) {
  auto t = payload::SerializeTrailer({entry_count, payload_start, 0});
  return std::string(t.begin(), t.end());
}

BuiltInstaller BuildInstaller(const std::vector<PayloadFile>& files, uint32_t image_size) {
  BuiltInstaller b;
  b.bytes.assign(image_size, 'M');
  b.payload_start = image_size;
  b.image_end = image_size;
  b.entry_count = int32_t(files.size());
  for (const PayloadFile& f : files) {
    std::vector<uint8_t> z = payload::Compress(f.content.data(), f.content.size(), 6);
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(f.content.data()),
                                  uInt(f.content.size())));
    if (f.wrong_crc) crc ^= 0x1;
    b.header_offsets.push_back(b.bytes.size());
    b.bytes += EntryHeader(f.stored_path, uint32_t(z.size()), uint32_t(f.content.size()), crc);
    b.bytes.append(z.begin(), z.end());
  }
  b.bytes += Trailer(b.entry_count, b.payload_start);
  return b;
}

namespace {

// Forwards to the real fake file but counts the reads. The counter is a reference, so it runs on
// when the file is opened again.
class FailingRead : public platform::File {
 public:
  FailingRead(TestFiles& owner, std::unique_ptr<platform::File> inner, int& reads, int fails_at)
      : inner_(std::move(inner)), reads_(reads), fails_at_(fails_at) {}
  uint64_t Size() override { return inner_->Size(); }
  void Seek(uint64_t offset) override { inner_->Seek(offset); }
  size_t Read(void* buffer, size_t count) override {
    // Fails a single read: counting from zero with fails_at_ at 3, reads 1 and 2 pass, 3 throws
    // and 4 passes again.
    if (++reads_ == fails_at_) throw cw::IoError("Cannot read file. The device is not ready.");
    return inner_->Read(buffer, count);
  }
  void Write(const void* buffer, size_t count) override { inner_->Write(buffer, count); }

 private:
  std::unique_ptr<platform::File> inner_;
  int& reads_;
  int fails_at_;
};

}  // namespace

std::unique_ptr<platform::File> TestFiles::OpenRead(const std::string& path) {
  std::unique_ptr<platform::File> file = inner_.OpenRead(path);
  // Reads of other files are neither counted nor made to fail.
  if (path != module_) return file;
  return std::make_unique<FailingRead>(*this, std::move(file), module_reads, module_read_fails_at);
}

Engine::Engine()
    : context{platform, view, {}, [this](const install::Failures& f) {
                ++finish_calls;
                failures = f;
              }} {
  fakes.SetJournal(&journal);
  fakes.files.MakeFolders("C:\\WINDOWS\\system32");
  for (const auto& shell_folder : fakes.shell.folders) fakes.files.MakeFolders(shell_folder.second);
}

void Engine::Install(const BuiltInstaller& installer) {
  fakes.files.WriteFile(fakes.system.module_file, installer.bytes);
  context.place = {installer.entry_count, installer.payload_start,
                   installer.bytes.size() - payload::kTrailerSize, installer.image_end};
}

// An empty result means no cw::Error came out; exceptions of other types pass through to the test.
std::optional<std::string> Engine::Run() {
  try {
    install::RunInstallation(context);
  } catch (const cw::Error& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

}  // namespace installtest

#include "install/extraction.h"

#include <algorithm>
#include <memory>

#include "install/texts.h"
#include "payload/inflate.h"
#include "payload/layout.h"
#include "payload/reader.h"
#include "payload/stored_path.h"
#include "profile/profile.h"

namespace install {
namespace {

class Extraction {
 public:
  Extraction(Context& context, Failures& failures)
      : c_(context), view_(context.view), p_(context.platform), failures_(failures) {}

  void Run();

 private:
  std::string Destination(const std::string& stored_path) {
    return DestinationFor(stored_path, view_.InstallFolder(), p_.system.SystemFolder());
  }

  // Handles pending messages when kPumpIntervalMs have passed since the last time.
  void PumpByTime() {
    if (p_.clock.TickMs() - last_pump_ >= kPumpIntervalMs) Pump();
  }
  void Pump() {
    view_.HandlePendingMessages();
    last_pump_ = p_.clock.TickMs();
  }

  // One entry at `offset_` (index `i`); moves `offset_` to where the next header lies, and
  // clears `next_known_` when its header cannot be read. Throws on any failure; `name` is then
  // the destination to tell (once the header was read), and `told` says it was told already.
  void Entry(int32_t i, std::string& name, bool& told);

  Context& c_;
  WizardView& view_;
  platform::Platform& p_;
  Failures& failures_;
  std::unique_ptr<platform::File> file_;
  // Made with the first entry and kept for the run: every entry's inflated chunks and check
  // reads pass through it.
  std::unique_ptr<payload::EntryScratch> scratch_;
  // The compressed bytes of the entry in hand. Kept from one entry to the next while it is large
  // enough, so that each entry does not get (and fault in) fresh memory from the system; replaced
  // by one of exactly the size needed, the old one released first, when it is not. It never
  // holds more than one entry, and no more memory than the largest entry so far.
  std::unique_ptr<uint8_t[]> compressed_;
  size_t compressed_capacity_ = 0;  // bytes
  uint64_t payload_end_ = 0;  // where the trailer begins: no entry reaches past it
  uint64_t offset_ = 0;
  bool next_known_ = true;  // false when the header in hand could not be read
  int64_t last_pump_ = 0;
};

void Extraction::Entry(int32_t i, std::string& name, bool& told) {
  Pump();
  const uint64_t header_at = offset_;
  // Until the header is read, the next one cannot be found.
  next_known_ = false;
  const std::optional<payload::EntryHeader> read =
      payload::ReadEntryHeaderAt(*file_, header_at, payload_end_);
  if (!read) throw cw::IoError("Read beyond end of file");
  const payload::EntryHeader& header = *read;
  // A path that breaks the stored-path rule is nowhere to write, and no packer wrote this
  // header: its sizes cannot be trusted to find the next one either.
  if (!payload::IsSoundStoredPath(header.stored_path)) throw cw::Error("Damaged entry header");
  name = Destination(header.stored_path);

  // The next header follows this entry's compressed bytes, whatever happens to them.
  const uint64_t data_at = header_at + payload::kEntryHeaderSize;
  offset_ = payload::NextEntryOffset(header_at, header.compressed_size);
  next_known_ = true;
  if (!payload::EndsBy(data_at, header.compressed_size, payload_end_))
    throw cw::IoError("Read beyond end of file");

  // Sized before the first byte is read, left uninitialised: every byte is read into it before
  // it is used.
  const size_t compressed_size = header.compressed_size;
  if (compressed_capacity_ < compressed_size) {
    compressed_.reset();
    compressed_capacity_ = 0;
    compressed_.reset(new uint8_t[compressed_size]);
    compressed_capacity_ = compressed_size;
  }
  uint8_t* const compressed = compressed_.get();
  file_->Seek(data_at);
  size_t got = 0;
  while (got < compressed_size) {
    PumpByTime();
    size_t n = file_->Read(compressed + got, std::min(kReadChunkBytes, compressed_size - got));
    if (n == 0) throw cw::IoError("Read beyond end of file");
    got += n;
  }

  const std::string destination = Destination(header.stored_path);
  name = destination;
  PrepareDestination(c_, destination);
  if (!scratch_) scratch_ = std::make_unique<payload::EntryScratch>();
  const bool verified = payload::InflateEntryToFile(p_.files, compressed, compressed_size,
                                                    header.uncompressed_size, header.stored_crc,
                                                    destination, *scratch_,
                                                    [this] { PumpByTime(); });
  if (!verified) {
    failures_.files.push_back(destination);
    told = true;
  }
  view_.SetBarPosition(Bar::kFiles, i);
  Pump();
}

void Extraction::Run() {
  view_.ShowProgressPage();
  view_.SetBarPosition(Bar::kFiles, 0);
  view_.SetBarPosition(Bar::kSteps, 0);

  SetStatusInLanguage(view_, StatusLine::kFiles, kCreateFolderText);
  view_.RepaintStatus(StatusLine::kFiles);
  // The progress page shows: the window answers again from here on.
  for (const char* subfolder : profile::kProductSubfolders) {
    MakeFolder(c_, view_.InstallFolder() + subfolder);
    view_.RepaintWindow();
    Pump();
  }
  SetStatusInLanguage(view_, StatusLine::kFiles, kInProgressText);
  view_.RepaintWindow();

  file_ = p_.files.OpenRead(p_.system.ModuleFileName());
  const uint64_t file_size = file_->Size();
  payload_end_ = file_size < payload::kTrailerSize ? 0 : file_size - payload::kTrailerSize;
  // A signed installer's trailer lies before its certificate table.
  payload_end_ = std::min(payload_end_, c_.trailer_at);
  file_->Seek(c_.payload_start);
  offset_ = c_.payload_start;
  view_.SetBarMax(Bar::kFiles, c_.entry_count);
  view_.SetBarMin(Bar::kFiles, 0);
  view_.SetBarPosition(Bar::kFiles, 0);

  for (int32_t i = 1; i <= c_.entry_count; ++i) {
    std::string name;
    bool told = false;
    try {
      Entry(i, name, told);
    } catch (const std::exception&) {
      // Any failure, std::bad_alloc for the buffer included, ends this entry only.
      if (!next_known_) {
        // Its header could not be read, so no later header can be found: this entry and every
        // later one fail on reading alike.
        failures_.unread_first = i;
        failures_.unread_last = c_.entry_count;
        break;
      }
      if (!told) failures_.files.push_back(name);
    }
  }
  // Every counted entry was walked; a sound payload ends exactly where the trailer begins.
  if (c_.entry_count > 0 && failures_.unread_first == 0 && offset_ != payload_end_)
    failures_.damaged_after = c_.entry_count;
  file_.reset();
  scratch_.reset();
  compressed_.reset();
  compressed_capacity_ = 0;

  view_.SetStatusText(StatusLine::kFiles, "");
  view_.RepaintWindow();
  SetStatusInLanguage(view_, StatusLine::kFiles, kFinishedText);
  view_.RepaintWindow();
}

}  // namespace

void RunExtraction(Context& context, Failures& failures) { Extraction(context, failures).Run(); }

}  // namespace install

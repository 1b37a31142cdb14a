#include "install/extraction.h"

#include <algorithm>
#include <memory>

#include "install/paths.h"
#include "install/texts.h"
#include "payload/inflate.h"
#include "payload/layout.h"
#include "payload/reader.h"
#include "payload/stored_path.h"
#include "payload/walk.h"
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

  // What became of one entry: where it went, and whether it is there in full and verified.
  struct Outcome {
    std::string destination;
    bool installed = false;
  };
  // Reads, inflates and checks the entry at `place`, sound by the walk; one onto the installer's
  // own file is neither read nor written (not installed). Throws on a failure of
  // the installer file or of memory; the destination is then told by the caller.
  Outcome Entry(const payload::EntryPlace& place);

  // Tells in the failure report why and where the walk stopped, when it did not end at the trailer.
  void TellStop(const payload::EntryWalk& walk);

  Context& c_;
  WizardView& view_;
  platform::Platform& p_;
  Failures& failures_;
  std::string own_file_;  // the installer's own file, which the payload is read from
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
  int64_t last_pump_ = 0;
};

Extraction::Outcome Extraction::Entry(const payload::EntryPlace& place) {
  const payload::EntryHeader& header = place.header;
  Outcome outcome;
  outcome.destination = Destination(header.stored_path);
  // The installer's own file is open and being read: no entry is written over it (one that
  // names it is not installed), on any system.
  if (SamePath(outcome.destination, own_file_)) return outcome;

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
  file_->Seek(place.data_at);
  size_t got = 0;
  while (got < compressed_size) {
    PumpByTime();
    size_t n = file_->Read(compressed + got, std::min(kReadChunkBytes, compressed_size - got));
    if (n == 0) throw cw::IoError("Read beyond end of file");
    got += n;
  }

  PrepareDestination(c_, outcome.destination);
  if (!scratch_) scratch_ = std::make_unique<payload::EntryScratch>();
  outcome.installed = payload::InflateEntryToFile(p_.files, compressed, compressed_size,
                                                  header.uncompressed_size, header.stored_crc,
                                                  outcome.destination, *scratch_,
                                                  [this] { PumpByTime(); });
  return outcome;
}

void Extraction::TellStop(const payload::EntryWalk& walk) {
  const int32_t at = walk.stopped_at();
  switch (walk.stop()) {
    case payload::WalkStop::kHeaderPastTrailer:
    case payload::WalkStop::kUnsoundPath:
      // Where this entry's header lies is all that is known of it, and no later header can be
      // found: this entry and every later one fail on reading alike.
      failures_.unread_first = at;
      failures_.unread_last = c_.entry_count;
      break;
    case payload::WalkStop::kDataPastTrailer:
      // Its destination is known; the header after it would lie past the trailer.
      failures_.files.push_back(Destination(walk.refused()->header.stored_path));
      if (at < c_.entry_count) {
        failures_.unread_first = at + 1;
        failures_.unread_last = c_.entry_count;
      } else {
        failures_.damaged_after = c_.entry_count;
      }
      break;
    case payload::WalkStop::kEndsElsewhere:
      // Every counted entry was walked (none for a count of 0 or less); a sound payload ends
      // exactly where the trailer begins.
      failures_.damaged_after = at;
      break;
    case payload::WalkStop::kWalking:
    case payload::WalkStop::kCountReached:
      break;
  }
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

  own_file_ = p_.system.ModuleFileName();
  file_ = p_.files.OpenRead(own_file_);
  const uint64_t file_size = file_->Size();
  // Where the trailer begins: no entry reaches past it. A signed installer's trailer lies before
  // its certificate table.
  uint64_t payload_end = file_size < payload::kTrailerSize ? 0 : file_size - payload::kTrailerSize;
  payload_end = std::min(payload_end, c_.trailer_at);
  // A count of 0 or less reads nothing: its payload start, never checked, may lie anywhere.
  if (c_.entry_count > 0) file_->Seek(c_.payload_start);
  view_.SetBarMax(Bar::kFiles, c_.entry_count);
  view_.SetBarMin(Bar::kFiles, 0);
  view_.SetBarPosition(Bar::kFiles, 0);

  payload::EntryWalk walk(*file_, c_.payload_start, c_.entry_count, payload_end);
  while (walk.more()) {
    Pump();
    std::optional<payload::EntryPlace> place;
    try {
      place = walk.Next();
    } catch (const std::exception&) {
      // The header could not be read: the walk stopped there.
    }
    if (!place) break;
    try {
      const Outcome outcome = Entry(*place);
      if (!outcome.installed) failures_.files.push_back(outcome.destination);
    } catch (const std::exception&) {
      // Any failure, std::bad_alloc for the buffer included, ends this entry only, before the
      // bar moves.
      failures_.files.push_back(Destination(place->header.stored_path));
      continue;
    }
    view_.SetBarPosition(Bar::kFiles, place->index);
    Pump();
  }
  TellStop(walk);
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

#include "install/extraction.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "install/paths.h"
#include "install/texts.h"
#include "payload/crc32.h"
#include "payload/inflate.h"
#include "payload/layout.h"
#include "payload/reader.h"
#include "payload/segments.h"
#include "payload/walk.h"
#include "profile/profile.h"

namespace install {
namespace {

// What became of one entry.
enum class Fate {
  kInstalled,     // written in full and verified
  kNotInstalled,  // not written in full or not verified: told, the bar moves on
  kStopped,       // ended by a failure to read the installer file, of memory or of the check's
                  // re-read: told, the bar stays (as for an entry that could not be read at all)
};

enum class JobKind {
  kWhole,    // inflates a whole entry into its new file and checks it
  kSegment,  // inflates one segment into its place in the entry's file (written under the
             // workers' lock)
  kCheck,    // reads a segmented entry's file back whole for its CRC-32
};

struct InFlight;

// What a job works with besides its entry: scratch memory, and a handle on the installer file,
// opened with the first job that reads it and kept for the run.
struct JobTools {
  payload::EntryScratch scratch;
  std::unique_ptr<platform::File> installer;
};

// The tools the jobs on the workers share: a job takes one when it starts and gives it back when
// it ends, so that no more are made than jobs run at once, and each worker in effect keeps one
// handle on the installer file. Made and freed per job, the scratch blocks cost more than the
// inflation under Wine, whose memory calls share one lock (8 workers extracted slower than 4),
// and three opens per small entry, one of them the installer file, kept 4 and 8 workers no
// faster than 2.
class ToolPool {
 public:
  explicit ToolPool(platform::Workers& workers) : workers_(workers) {
    free_.reserve(static_cast<size_t>(workers.Count()));
  }

  // Throws std::bad_alloc when a new one is needed and there is no memory for it.
  std::unique_ptr<JobTools> Take() {
    std::unique_ptr<JobTools> taken;
    workers_.Exclusively([&] {
      if (free_.empty()) return;
      taken = std::move(free_.back());
      free_.pop_back();
    });
    return taken ? std::move(taken) : std::make_unique<JobTools>();
  }

  // Never throws: past the room reserved, one per worker, the tools are freed.
  void Give(std::unique_ptr<JobTools> tools) noexcept {
    workers_.Exclusively([&] {
      if (free_.size() < free_.capacity()) free_.push_back(std::move(tools));
    });
  }

 private:
  platform::Workers& workers_;
  std::vector<std::unique_ptr<JobTools>> free_;
};

// Work on an entry's bytes for a worker (or this thread): it reads the installer file through its
// tools' handle, writes and reads back the destination, and leaves what it found in `fate`
// (and `segment`), which the window thread reads once the job finished. Never throws.
struct Job final : platform::Task {
  JobKind kind = JobKind::kWhole;
  InFlight* entry = nullptr;
  platform::FileSystem* files = nullptr;
  const std::string* module = nullptr;  // the installer file
  payload::Segment part;                // kSegment
  bool last = false;                    // kSegment: the entry's last segment
  platform::Workers* workers = nullptr;
  // The run's tools on the window thread; nullptr: a set from `pool` while it runs.
  JobTools* shared = nullptr;
  ToolPool* pool = nullptr;

  Fate fate = Fate::kStopped;
  payload::SegmentResult segment;
  // kWhole handed to a helper process: its ticket, until it answered; `lost`: its helper ended
  // first, and the job runs as any other.
  std::optional<uint32_t> ticket;
  bool lost = false;

  void Run() override { Do({}); }
  // Runs the job; on the window thread with `between_chunks` handling messages.
  void Do(const payload::BetweenChunks& between_chunks);
};

// An entry handed to the jobs, waiting for its results to be taken in entry order. It stays
// where it is made until it is taken, as its jobs read it.
struct InFlight {
  payload::EntryPlace place;
  std::string destination;
  std::optional<Fate> decided;  // known without a job
  const payload::SegmentTable* table = nullptr;  // inflated segment by segment (place's table)
  std::vector<std::unique_ptr<Job>> jobs;  // each handed over as it was made
  std::unique_ptr<platform::File> out;  // a segmented entry's file, shared by its jobs
  // A segmented entry whose file could not be made sparse: its segments' bytes reach the file
  // in order, so that no write lands past its end (the system would write zeros up to it
  // first). What a segment inflates before the bytes ahead of it are written waits here, under
  // the workers' lock (a few dozen chunks at most: a plain list); `written` bytes from the start
  // are in the file.
  struct Waiting {
    uint64_t offset;
    std::vector<uint8_t> bytes;
  };
  bool in_order = false;
  std::vector<Waiting> waiting;
  bool handed = false;  // its one job went to a helper
  uint64_t written = 0;

  // Writes `n` bytes at `data` to the file at `offset`, or keeps them until the bytes before
  // them are written when in order; then whatever waited for them. Throws as the file does, or
  // std::bad_alloc.
  void WriteAt(uint64_t offset, const uint8_t* data, size_t n) {
    if (!in_order) {
      out->Seek(offset);
      out->Write(data, n);
      return;
    }
    if (offset != written) {
      waiting.push_back({offset, std::vector<uint8_t>(data, data + n)});
      return;
    }
    out->Seek(offset);
    out->Write(data, n);
    written += n;
    for (auto next = waiting.begin(); next != waiting.end();) {
      if (next->offset != written) {
        ++next;
        continue;
      }
      out->Write(next->bytes.data(), next->bytes.size());
      written += next->bytes.size();
      waiting.erase(next);
      next = waiting.begin();
    }
  }
};

// A whole entry inflated into its new file and checked, with `scratch` and a handle on the
// installer file (`installer`, opened here when it is none): a kWhole job's work, on a worker,
// on the window's thread or in a helper process. Never throws.
Fate WriteWhole(platform::FileSystem& files, const std::string& module,
                payload::EntryScratch& scratch, std::unique_ptr<platform::File>& installer,
                uint64_t data_at, uint32_t compressed_size, uint32_t uncompressed_size,
                uint32_t stored_crc, const std::string& destination,
                const payload::BetweenChunks& between) {
  try {
    if (!installer) installer = files.OpenRead(module);
    const payload::StreamSource stream{*installer, data_at, compressed_size};
    return payload::InflateEntryToFile(files, stream, uncompressed_size, stored_crc, destination,
                                       scratch, between)
               ? Fate::kInstalled
               : Fate::kNotInstalled;
  } catch (const std::exception&) {
    // The installer file could not be read, or there was no memory: told as before.
    return Fate::kStopped;
  }
}

void Job::Do(const payload::BetweenChunks& between) {
  const payload::EntryHeader& h = entry->place.header;
  // Given back however the job ends.
  struct Lease {
    ToolPool* pool;
    std::unique_ptr<JobTools> tools;
    ~Lease() {
      if (tools) pool->Give(std::move(tools));
    }
  } lease{pool, nullptr};
  try {
    if (!shared) lease.tools = pool->Take();
    JobTools& tools = shared ? *shared : *lease.tools;
    payload::EntryScratch& scratch = tools.scratch;
    if (kind == JobKind::kCheck) {
      // Every segment has been written: the file is made whole again (should the system refuse,
      // it stays sparse, its bytes the same) and closed here, off the window's thread (closing
      // a large file can take a while), before it is read back.
      if (!entry->in_order) entry->out->SetSparse(false);
      entry->out.reset();
      const bool same =
          payload::ComputeFileCRC32(*files, entry->destination, scratch.data(),
                                    payload::EntryScratch::kEntryScratchBytes, between) ==
          h.stored_crc;
      fate = same ? Fate::kInstalled : Fate::kNotInstalled;
      return;
    }
    if (kind == JobKind::kWhole) {
      fate = WriteWhole(*files, *module, scratch, tools.installer, entry->place.data_at,
                        h.compressed_size, h.uncompressed_size, h.stored_crc, entry->destination,
                        between);
      return;
    }
    if (!tools.installer) tools.installer = files->OpenRead(*module);
    const payload::StreamSource stream{*tools.installer, entry->place.data_at, h.compressed_size};
    segment = payload::InflateSegment(
        stream, part, last, scratch,
        [&](uint64_t offset, const uint8_t* data, size_t n) {
          auto write = [&] { entry->WriteAt(offset, data, n); };
          if (workers)
            workers->Exclusively(write);
          else
            write();
        },
        between);
    fate = segment.sound ? Fate::kInstalled : Fate::kNotInstalled;
  } catch (const std::exception&) {
    // A whole entry that could not be read (or had no memory) is told as before; a segment or
    // a check that fails is the entry's damage.
    fate = kind == JobKind::kWhole ? Fate::kStopped : Fate::kNotInstalled;
  }
}

// Entries of 2 GiB or more inflate whole: their segments could not be placed in the file.
constexpr uint64_t kMostSegmentedBytes = uint64_t{1} << 31;

class Extraction {
 public:
  Extraction(Context& context, Failures& failures)
      : c_(context), view_(context.view), p_(context.platform), workers_(p_.workers),
        helpers_(c_.place.entry_count >= kHelpedEntriesFrom ? p_.helpers : nullptr),
        failures_(failures) {}

  // Every job handed over has finished before the entries it reads and writes go; the helpers
  // end once each finished its request (they hold copies of their requests, nothing of ours).
  ~Extraction() {
    if (helpers_) helpers_->End();
    if (!workers_) return;
    for (const std::unique_ptr<InFlight>& entry : in_flight_)
      for (const std::unique_ptr<Job>& job : entry->jobs)
        while (!workers_->Wait(*job, 1000)) {
        }
  }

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
    // The record's last lines reach the disk within a second, also while one big entry runs.
    if (c_.record) c_.record->FlushIfDue();
  }
  // Between entries by the clock, on one thread as with workers: small entries come faster
  // than the window paints (each bar move painted cost 4 ms and more under Wine; handled after
  // each entry, messages took 5,000 small files on one thread from 1.6 s to 4.8 s, and the
  // window's thread held back 8 workers).
  void PumpBetweenEntries() { PumpByTime(); }

  // Readies `job` and hands it to the workers, or runs it here and now, handling messages
  // between its chunks, when there are none.
  void Submit(Job& job);
  // Waits for `job` to finish, handling messages whenever kWaitSliceMs have passed since the
  // last time.
  void Await(Job& job);
  // Waits for the helper's answer to `job`, as Await; false when the helper ended first (the job
  // is then handed to the workers, or run here).
  bool AwaitHelper(Job& job);

  // Readies the entry's destination and hands its work to the jobs, or decides its fate.
  void Dispatch(InFlight& entry);
  // Makes a job of `kind` for `entry` and hands it over.
  Job& AddJob(InFlight& entry, JobKind kind);
  // Takes the oldest entry's results: tells its failure, moves the bar.
  void TakeOldest();
  Fate SegmentsFate(InFlight& entry);
  // Makes and hands over the job of the entry's next segment.
  void SubmitSegment(InFlight& entry);
  // How many segments of an entry written in order run at once: their bytes wait for the
  // segments before them within about kInOrderWaitingBytes.
  static size_t InOrderAhead(const InFlight& entry);
  static constexpr uint32_t kInOrderWaitingBytes = uint32_t{32} << 20;

  // Tells in the failure report why and where the walk stopped, when it did not end at the trailer.
  void TellStop(const payload::EntryWalk& walk);

  Context& c_;
  WizardView& view_;
  platform::Platform& p_;
  platform::Workers* const workers_;  // nullptr: everything on this thread
  platform::Helpers* const helpers_;  // nullptr: whole entries on the workers too
  Failures& failures_;
  std::string module_;  // the installer file; the jobs read it through handles of their own
  // On this thread alone: made with the first entry and kept for the run, so that each entry
  // does not get (and fault in) fresh memory nor open the installer file again. A worker's job
  // takes a set from `pool_`.
  std::unique_ptr<JobTools> tools_;
  // For the jobs on the workers; it goes after every job finished (the destructor waits for them).
  std::optional<ToolPool> pool_;
  std::vector<std::unique_ptr<InFlight>> in_flight_;  // oldest first
  size_t on_threads_ = 0;  // those of in_flight_ not handed to a helper
  int64_t last_pump_ = 0;
};

void Extraction::Submit(Job& job) {
  job.files = &p_.files;
  job.module = &module_;
  job.workers = workers_;
  if (helpers_ && job.kind == JobKind::kWhole && !job.lost) {
    const payload::EntryHeader& h = job.entry->place.header;
    job.ticket = helpers_->Hand({job.entry->place.data_at, h.compressed_size,
                                 h.uncompressed_size, h.stored_crc, job.entry->destination});
    if (job.ticket) return;
  }
  if (workers_ && !pool_) pool_.emplace(*workers_);
  job.pool = pool_ ? &*pool_ : nullptr;
  if (!workers_) {
    if (!tools_) tools_ = std::make_unique<JobTools>();
    job.shared = tools_.get();
    job.Do([this] { PumpByTime(); });
    return;
  }
  workers_->Submit(job);
}

bool Extraction::AwaitHelper(Job& job) {
  for (;;) {
    const platform::HelperOutcome outcome = helpers_->Poll(*job.ticket);
    switch (outcome) {
      case platform::HelperOutcome::kPending:
        if (p_.clock.TickMs() - last_pump_ >= kWaitSliceMs)
          Pump();
        else
          helpers_->Rest();
        continue;
      case platform::HelperOutcome::kInstalled: job.fate = Fate::kInstalled; break;
      case platform::HelperOutcome::kNotInstalled: job.fate = Fate::kNotInstalled; break;
      case platform::HelperOutcome::kStopped: job.fate = Fate::kStopped; break;
      case platform::HelperOutcome::kLost:
        // Whatever the helper left of the file is written over from its first byte.
        job.ticket.reset();
        job.lost = true;
        Submit(job);
        return false;
    }
    return true;
  }
}

void Extraction::Await(Job& job) {
  if (job.ticket && AwaitHelper(job)) return;
  if (!workers_) return;
  // The slices are counted from the last time messages were handled, not from the start of
  // this wait: a segmented entry's jobs can each finish within a slice of the one before, and
  // awaited one by one they would leave the window unanswered for all of them.
  for (;;) {
    const int64_t since = p_.clock.TickMs() - last_pump_;
    if (since >= kWaitSliceMs) {
      Pump();
      continue;
    }
    if (workers_->Wait(job, static_cast<int>(kWaitSliceMs - since))) return;
  }
}

Job& Extraction::AddJob(InFlight& entry, JobKind kind) {
  entry.jobs.push_back(std::make_unique<Job>());
  Job& job = *entry.jobs.back();
  job.kind = kind;
  job.entry = &entry;
  return job;
}

void Extraction::Dispatch(InFlight& entry) {
  const payload::EntryPlace& place = entry.place;
  if (!place.segments.unsound.empty()) {
    // A table that no packer wrote: its entry is damage, and nothing is written from it.
    entry.decided = Fate::kNotInstalled;
    return;
  }
  // The installer's own file is open and being read: no entry is written over it (one that
  // names it is not installed), on any system.
  if (SamePath(entry.destination, module_)) {
    entry.decided = Fate::kNotInstalled;
    return;
  }
  PrepareDestination(c_, entry.destination);
  const payload::EntryHeader& h = place.header;
  try {
    if (!place.segments.table || h.uncompressed_size >= kMostSegmentedBytes) {
      Job& job = AddJob(entry, JobKind::kWhole);
      Submit(job);
      entry.handed = job.ticket.has_value();
      return;
    }
    entry.table = &*place.segments.table;
    // One file for all the segments, each written at its place: sparse, so that the segments
    // can land in any order, or else in order.
    entry.out = p_.files.Create(entry.destination);
    entry.in_order = !entry.out->SetSparse(true);
    const uint32_t count = entry.table->count();
    entry.jobs.reserve(count + 1);
    const size_t at_once = entry.in_order ? InOrderAhead(entry) : count;
    while (entry.jobs.size() < std::min<size_t>(count, at_once)) SubmitSegment(entry);
  } catch (const std::exception&) {
    // No memory to hand the work over, or the file could not be made.
    entry.decided = entry.table ? Fate::kNotInstalled : Fate::kStopped;
  }
}

size_t Extraction::InOrderAhead(const InFlight& entry) {
  const uint32_t size = std::max<uint32_t>(entry.table->segment_size, 1);
  return std::max<size_t>(2, kInOrderWaitingBytes / size);
}

void Extraction::SubmitSegment(InFlight& entry) {
  const payload::EntryHeader& h = entry.place.header;
  const uint32_t k = static_cast<uint32_t>(entry.jobs.size()), count = entry.table->count();
  Job& job = AddJob(entry, JobKind::kSegment);
  job.part = entry.table->At(k, h.compressed_size, h.uncompressed_size);
  job.last = k + 1 == count;
  Submit(job);
}

Fate Extraction::SegmentsFate(InFlight& entry) {
  const payload::EntryHeader& h = entry.place.header;
  uint32_t crc = 0, adler = 1;
  for (const std::unique_ptr<Job>& job : entry.jobs) {
    if (job->fate != Fate::kInstalled) return Fate::kNotInstalled;
    crc = payload::Crc32Combine(crc, job->segment.crc, job->part.uncompressed_size);
    adler = payload::Adler32Combine(adler, job->segment.adler, job->part.uncompressed_size);
  }
  if (adler != entry.jobs.back()->segment.stored_adler || crc != h.stored_crc)
    return Fate::kNotInstalled;  // the file closes as the entry goes
  // The file as it lies on disk, read back whole, as for any entry.
  Job& check = AddJob(entry, JobKind::kCheck);
  Submit(check);
  Await(check);
  return check.fate;
}

void Extraction::TakeOldest() {
  InFlight& entry = *in_flight_.front();
  for (size_t k = 0; k < entry.jobs.size(); ++k) {
    Await(*entry.jobs[k]);
    // In order, the next segment starts as one finishes; after a segment that failed, none
    // (the bytes after it would only wait).
    if (!entry.in_order || entry.decided) continue;
    if (entry.jobs[k]->fate != Fate::kInstalled) {
      entry.decided = Fate::kNotInstalled;
      continue;
    }
    if (entry.jobs.size() >= entry.table->count()) continue;
    try {
      SubmitSegment(entry);
    } catch (const std::exception&) {
      entry.decided = Fate::kNotInstalled;  // no memory to hand it over
    }
  }
  Fate fate = Fate::kStopped;
  if (entry.decided)
    fate = *entry.decided;
  else
    fate = entry.table ? SegmentsFate(entry) : entry.jobs.front()->fate;
  const int32_t index = entry.place.index;
  if (fate != Fate::kInstalled) failures_.files.push_back(entry.destination);
  if (!entry.handed) --on_threads_;
  in_flight_.erase(in_flight_.begin());
  if (fate == Fate::kStopped) return;
  view_.SetBarPosition(Bar::kFiles, index);
  PumpBetweenEntries();
}

void Extraction::TellStop(const payload::EntryWalk& walk) {
  const int32_t at = walk.stopped_at();
  switch (walk.stop()) {
    case payload::WalkStop::kHeaderPastTrailer:
    case payload::WalkStop::kUnsoundPath:
      // Where this entry's header lies is all that is known of it, and no later header can be
      // found: this entry and every later one fail on reading alike.
      failures_.unread_first = at;
      failures_.unread_last = c_.place.entry_count;
      break;
    case payload::WalkStop::kDataPastTrailer:
      // Its destination is known; the header after it would lie past the trailer.
      failures_.files.push_back(Destination(walk.refused()->header.stored_path));
      if (at < c_.place.entry_count) {
        failures_.unread_first = at + 1;
        failures_.unread_last = c_.place.entry_count;
      } else {
        failures_.damaged_after = c_.place.entry_count;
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

  module_ = p_.system.ModuleFileName();
  std::unique_ptr<platform::File> file = p_.files.OpenRead(module_);
  const uint64_t file_size = file->Size();
  // Where the trailer begins: no entry reaches past it. A signed installer's trailer lies before
  // its certificate table.
  uint64_t payload_end = file_size < payload::kTrailerSize ? 0 : file_size - payload::kTrailerSize;
  payload_end = std::min(payload_end, c_.place.trailer_at);
  // A count of 0 or less reads nothing: its payload start, never checked, may lie anywhere.
  if (c_.place.entry_count > 0) file->Seek(c_.place.payload_start);
  view_.SetBarMax(Bar::kFiles, c_.place.entry_count);
  view_.SetBarMin(Bar::kFiles, 0);
  view_.SetBarPosition(Bar::kFiles, 0);

  // This thread walks the headers, decides and tells; the workers inflate, write and check. The
  // walk runs ahead of the results by at most `ahead` entries, which are taken in entry order.
  // Entries on the helpers wait in their rings, beside those on the threads.
  const size_t on_threads_ahead = workers_ ? 2 * static_cast<size_t>(workers_->Count()) : 1;
  const size_t ahead = on_threads_ahead + (helpers_ ? helpers_->Capacity() : 0);
  payload::EntryWalk walk(*file, c_.place.payload_start, c_.place.entry_count, payload_end);
  while (walk.more() || !in_flight_.empty()) {
    if (!walk.more() || in_flight_.size() >= ahead || on_threads_ >= on_threads_ahead) {
      TakeOldest();
      continue;
    }
    PumpBetweenEntries();
    std::optional<payload::EntryPlace> place;
    try {
      place = walk.Next();
    } catch (const std::exception&) {
      // The header could not be read: the walk stopped there.
    }
    if (!place) continue;
    auto entry = std::make_unique<InFlight>();
    entry->destination = Destination(place->header.stored_path);
    entry->place = std::move(*place);
    // Two entries for one file land in entry order: the earlier one is finished first.
    while (std::any_of(in_flight_.begin(), in_flight_.end(), [&](const std::unique_ptr<InFlight>& e) {
      return SamePath(e->destination, entry->destination);
    }))
      TakeOldest();
    in_flight_.push_back(std::move(entry));
    Dispatch(*in_flight_.back());
    if (!in_flight_.back()->handed) ++on_threads_;
  }
  TellStop(walk);
  // Every job has finished: the installer file's handles close with the walk's.
  file.reset();
  tools_.reset();
  pool_.reset();
  if (helpers_) helpers_->End();

  view_.SetStatusText(StatusLine::kFiles, "");
  view_.RepaintWindow();
  SetStatusInLanguage(view_, StatusLine::kFiles, kFinishedText);
  view_.RepaintWindow();
}

}  // namespace

void RunExtraction(Context& context, Failures& failures) { Extraction(context, failures).Run(); }

struct HandedEntryWriter::Tools {
  payload::EntryScratch scratch;
  std::unique_ptr<platform::File> installer;
};

HandedEntryWriter::HandedEntryWriter(platform::FileSystem& files, std::string module)
    : files_(files), module_(std::move(module)) {}

HandedEntryWriter::~HandedEntryWriter() = default;

platform::HelperOutcome HandedEntryWriter::Write(const platform::HelperRequest& request) {
  try {
    if (!tools_) tools_ = std::make_unique<Tools>();
  } catch (const std::exception&) {
    return platform::HelperOutcome::kStopped;
  }
  switch (WriteWhole(files_, module_, tools_->scratch, tools_->installer, request.data_at,
                     request.compressed_size, request.uncompressed_size, request.stored_crc,
                     request.destination, {})) {
    case Fate::kInstalled: return platform::HelperOutcome::kInstalled;
    case Fate::kNotInstalled: return platform::HelperOutcome::kNotInstalled;
    case Fate::kStopped: break;
  }
  return platform::HelperOutcome::kStopped;
}

}  // namespace install

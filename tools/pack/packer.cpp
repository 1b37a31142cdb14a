/*
 * Appends compressed files to a stub to make an installer, and lists or verifies an installer
 * already made. The product is the stub's bytes, then a header and a zlib stream for each entry in
 * manifest order, then a trailer with the entry count and the offset where the payload starts.
 * Build checks its inputs first, then copies the stub into a temporary file, takes results from
 * the worker threads in order, writes them and renames the file at the end. List and Verify start
 * from the trailer and walk from header to header. Failures travel as PackError, and a build that
 * fails or is interrupted removes its temporary file.
 */
#include "tools/pack/packer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "payload/crc32.h"
#include "payload/inflate.h"
#include "payload/layout.h"
#include "tools/pack/cp1252.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

constexpr size_t kReadChunk = 1 << 20;                 // bytes read from a source at a time
// An entry counts with its source size from its start until its result is taken, so finished
// results waiting to be written are held back by this too.
constexpr uint64_t kInFlightBudget = uint64_t{256} << 20;  // source bytes being compressed at once
constexpr uint64_t kProgressThreshold = uint64_t{16} << 20;  // products smaller show no progress

// Reads errno, so it has to be called before anything else that may set it.
std::string Reason() { return std::strerror(errno); }

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// `where` opens the message ("m.txt:3: "), `what` names the file's role ("source").
FilePtr OpenForReading(const std::string& path, const std::string& what,
                       const std::string& where = "") {
  // Opening a folder for reading can succeed on Linux and fail only at the first read, so folders
  // are refused by name first. A missing path gives false here and is reported by the fopen below.
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw PackError(where + what + " " + path + " is a folder");
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) throw PackError(where + "cannot read " + what + " " + path + ": " + Reason());
  return f;
}

// --- Removing the temporary output on an interrupt ---

char g_temporary[4096];  // the temporary output while it exists, for the signal handler

// Uses only calls that are allowed in a signal handler. Restoring the default action and raising
// the signal again makes the process end by that signal, so a calling shell sees an interrupt and
// not an ordinary exit.
extern "C" void RemoveTemporaryAndDie(int signal) {
  if (g_temporary[0]) ::unlink(g_temporary);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The output under construction: a temporary file beside the final one, removed unless committed.
class TemporaryOutput {
 public:
  explicit TemporaryOutput(const std::string& out) : out_(out) {
    fs::path target(out);
    std::error_code ec;
    if (fs::is_directory(target, ec)) throw PackError("output " + out + " is a folder");
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // The temporary sits in the target's own folder because rename cannot cross file systems. For
    // "out/setup.exe" the pattern is "out/.setup.exe.cwpack-XXXXXX".
    std::string pattern = (folder / ("." + target.filename().string() + ".cwpack-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp writes the chosen name over the X's, which is why it gets a writable, NUL-terminated
    // copy.
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw PackError("cannot create the output in " + folder.string() + ": " + Reason());
    path_ = name.data();
    // The name is stored before the handlers are installed. A path too long for the array leaves
    // it empty, and the handler then removes nothing.
    if (path_.size() < sizeof g_temporary) std::memcpy(g_temporary, path_.c_str(), path_.size() + 1);
    std::signal(SIGINT, RemoveTemporaryAndDie);
    std::signal(SIGTERM, RemoveTemporaryAndDie);
    // mkstemp creates the file for its owner alone. The umask can only be read by setting it, so
    // it is set and put back, and the file gets the mode an ordinary new file would have: 0644
    // under a umask of 022.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    file_.reset(::fdopen(fd, "wb"));
    if (!file_) {
      ::close(fd);
      Discard();
      throw PackError("cannot write the output " + path_ + ": " + Reason());
    }
    std::setvbuf(file_.get(), nullptr, _IOFBF, 1 << 20);
  }
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;
  // Closes the stream before removing the file. After a successful Commit both steps find nothing
  // to do.
  ~TemporaryOutput() {
    file_.reset();
    Discard();
  }

  // An empty buffer may have a null data pointer, so size 0 skips fwrite. Output is buffered, so a
  // full disk may show only in a later call or in Commit.
  void Write(const void* data, size_t size) {
    if (size && std::fwrite(data, 1, size, file_.get()) != size)
      throw PackError("cannot write " + out_ + ": " + Reason());
    written_ += size;
  }
  uint64_t written() const { return written_; }

  // Closes and renames the file to its final name.
  void Commit() {
    // Released from the pointer because its deleter would ignore a failing fclose, which can be
    // the first report of a write error.
    FILE* f = file_.release();
    // The data is forced to disk before the rename, so the final name does not come to stand for a
    // file whose contents are still unwritten.
    bool ok = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    ok = (std::fclose(f) == 0) && ok;
    // path_ is still set here, so the destructor removes the temporary after this throw or the
    // next.
    if (!ok) throw PackError("cannot write " + out_ + ": " + Reason());
    // On POSIX this replaces an existing output in one step; until then the previous file is
    // untouched.
    if (std::rename(path_.c_str(), out_.c_str()) != 0)
      throw PackError("cannot rename the output to " + out_ + ": " + Reason());
    // The temporary name no longer exists, so neither the destructor nor the signal handler may
    // act on it.
    path_.clear();
    g_temporary[0] = '\0';
  }

 private:
  // May run more than once; the cleared path makes a second call do nothing.
  void Discard() {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
    g_temporary[0] = '\0';
  }

  std::string out_, path_;
  FilePtr file_;
  uint64_t written_ = 0;
};

// --- Compressing one entry ---

struct Compressed {
  std::string error;  // empty on success
  // The whole zlib stream, kept in memory until the entry is written.
  std::vector<uint8_t> bytes;
  uint32_t size = 0;  // bytes of the source
  // CRC-32 of the source bytes before compression.
  uint32_t crc = 0;
};

std::string Where(const ManifestEntry& e, const std::string& manifest) {
  return manifest + ":" + std::to_string(e.line) + ": " + e.source;
}

// Runs on a worker thread, where an escaping exception would end the process, so failures come
// back in `error` and Build throws them. Running out of memory in a vector is caught by the
// caller, Work.
Compressed CompressFile(const ManifestEntry& entry, int level, const std::string& manifest) {
  Compressed out;
  FILE* f = std::fopen(entry.source.c_str(), "rb");
  if (!f) {
    out.error = Where(entry, manifest) + ": cannot read: " + Reason();
    return out;
  }
  FilePtr file(f);
  // Zeroed allocator fields make zlib use its own default allocator.
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) {
    out.error = Where(entry, manifest) + ": out of memory";
    return out;
  }
  // Created only once deflateInit has succeeded; it frees the zlib state on each return below.
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, deflateEnd);
  std::vector<uint8_t> in(kReadChunk);
  uint8_t buffer[64 * 1024];
  uint64_t total = 0;
  uint32_t crc = 0;
  int flush;
  do {
    size_t n = std::fread(in.data(), 1, in.size(), f);
    // A short read means either the end or an error, so errors are ruled out before feof is relied
    // on.
    if (std::ferror(f)) {
      out.error = Where(entry, manifest) + ": cannot read: " + Reason();
      return out;
    }
    total += n;
    // Counts the bytes really read, because the file may have grown since Build looked at its
    // size. 4294967295 bytes still pass, one more does not.
    if (total > UINT32_MAX) {
      out.error = Where(entry, manifest) + ": file of 4 GiB or more";
      return out;
    }
    crc = payload::Crc32(in.data(), n, crc);
    // A source of exactly 1 MiB fills the first read without reaching the end; the second read
    // returns 0 bytes and finishes the stream. An empty source finishes in the first round and
    // still gives a valid, non-empty stream.
    flush = std::feof(f) ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    // A completely filled buffer means zlib may hold more output. Once room is left over, all
    // input has been consumed and `in` can be reused.
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.bytes.insert(out.bytes.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  out.size = static_cast<uint32_t>(total);
  out.crc = crc;
  return out;
}

// --- Ordered parallel compression with bounded memory ---

// Workers take entries in order and compress them; the caller takes the results in order. An
// entry is started only while fewer than `window` entries and `kInFlightBudget` source bytes are
// between the one being written and it (the next entry to write always starts).
class Pipeline {
 public:
  // Keeps references to the entries, the sizes and the manifest name, so they must outlive the
  // pipeline. `jobs` must be at least 1, or nothing would ever be compressed. The threads start in
  // the body, when all the members they use are initialised.
  Pipeline(const std::vector<ManifestEntry>& entries, const std::vector<uint64_t>& sizes, int level,
           int jobs, const std::string& manifest)
      : entries_(entries), sizes_(sizes), level_(level), manifest_(manifest),
        results_(entries.size()), done_(entries.size(), false),
        window_(static_cast<size_t>(jobs) * 4) {
    for (int i = 0; i < jobs; ++i) threads_.emplace_back([this] { Work(); });
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;
  ~Pipeline() {
    {
      // Set under the mutex so that a worker between testing its condition and going to sleep
      // cannot miss the wake-up.
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    // Workers finish the entry they are on before they see stop_, so leaving early can wait for
    // one compression per thread.
    for (std::thread& t : threads_) t.join();
  }

  // Waits for entry `i` (called for 0, 1, 2, ... in turn) and hands over its result.
  Compressed Take(size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Cannot wait forever: entry `i` is the next to write, and that one is admitted whatever its
    // size.
    changed_.wait(lock, [&] { return done_[i]; });
    Compressed result = std::move(results_[i]);
    // Gives back exactly what Work reserved, since both use the size measured by Build.
    in_flight_ -= sizes_[i];
    next_write_ = i + 1;
    // Both the window and the budget have moved, so any waiting worker may now be able to start.
    changed_.notify_all();
    return result;
  }

 private:
  // Needs the mutex held. `i` is never below next_write_, because a result is taken only after its
  // entry was started, so the subtraction cannot wrap. With 2 jobs the window is 8: while entry 3
  // is next to write, entries 3 to 10 may start and 11 waits. A source larger than the budget
  // starts once it is next to write, when nothing else is in flight.
  bool Admissible(size_t i) const {
    return i == next_write_ ||
           (i - next_write_ < window_ && in_flight_ + sizes_[i] <= kInFlightBudget);
  }

  void Work() {
    for (;;) {
      size_t i;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // Only next_take_ is considered, so entries start strictly in order and a large one holds
        // back the smaller ones after it.
        changed_.wait(lock, [&] {
          return stop_ || next_take_ >= entries_.size() || Admissible(next_take_);
        });
        if (stop_ || next_take_ >= entries_.size()) return;
        i = next_take_++;
        // Reserved under the same lock as the claim, so the next worker's test already counts this
        // entry.
        in_flight_ += sizes_[i];
      }
      // Compression runs without the lock; the entry belongs to this worker alone until done_ is
      // set.
      Compressed result;
      try {
        result = CompressFile(entries_[i], level_, manifest_);
      } catch (const std::bad_alloc&) {
        result.error = Where(entries_[i], manifest_) + ": out of memory";
      }
      {
        // The lock also protects done_ itself: vector<bool> packs flags into shared words, so
        // setting neighbouring flags from two threads would collide.
        std::lock_guard<std::mutex> lock(mutex_);
        results_[i] = std::move(result);
        done_[i] = true;
      }
      changed_.notify_all();
    }
  }

  const std::vector<ManifestEntry>& entries_;
  const std::vector<uint64_t>& sizes_;
  int level_;
  const std::string& manifest_;
  std::vector<Compressed> results_;
  std::vector<bool> done_;
  size_t window_;
  // Next entry to start and next entry to hand over; those between them are being compressed or
  // waiting to be taken.
  size_t next_take_ = 0, next_write_ = 0;
  uint64_t in_flight_ = 0;
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> threads_;
};

// Redraws one line on stderr by returning to its start. Megabytes are counted as 1,000,000 bytes.
class Progress {
 public:
  Progress(bool on, uint64_t total, size_t files) : on_(on), total_(total), files_(files) {}
  void Update(size_t done_files, uint64_t done_bytes) {
    if (!on_) return;
    auto now = std::chrono::steady_clock::now();
    // The last file gets past the time limit, so the line always ends on the full count.
    if (done_files != files_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    std::fprintf(stderr, "\rpacking: %3d%%  %zu/%zu files  %.1f/%.1f MB",
                 total_ ? static_cast<int>(done_bytes * 100 / total_) : 100, done_files, files_,
                 done_bytes / 1e6, total_ / 1e6);
    std::fflush(stderr);
  }
  ~Progress() {
    if (on_) std::fprintf(stderr, "\n");
  }

 private:
  bool on_;
  uint64_t total_;
  size_t files_;
  std::chrono::steady_clock::time_point last_{};
};

// Eight upper-case digits with leading zeros: 0x1A2B gives "00001A2B".
std::string Hex(uint32_t v) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%08X", v);
  return buffer;
}

// An installer file opened for listing or verifying, with its trailer.
struct Installer {
  FilePtr file;
  uint64_t size = 0;
  // Empty when the file is too short or ParseTrailer finds none.
  std::optional<payload::Trailer> trailer;
};

// A missing trailer is not an error here: List throws for it, while Verify reports it and returns
// false.
Installer OpenInstaller(const std::string& path) {
  Installer in;
  in.file = OpenForReading(path, "installer");
  struct stat st {};
  if (::fstat(::fileno(in.file.get()), &st) != 0) throw PackError("cannot read " + path + ": " + Reason());
  in.size = static_cast<uint64_t>(st.st_size);
  // Also keeps the subtraction in the seek below from wrapping.
  if (in.size < payload::kTrailerSize) return in;
  uint8_t bytes[payload::kTrailerSize];
  if (::fseeko(in.file.get(), static_cast<off_t>(in.size - payload::kTrailerSize), SEEK_SET) != 0 ||
      std::fread(bytes, 1, sizeof bytes, in.file.get()) != sizeof bytes)
    throw PackError("cannot read " + path + ": " + Reason());
  in.trailer = payload::ParseTrailer(bytes);
  return in;
}

// A short read counts as a failure, so callers check the range against the file size first.
void ReadAt(Installer& in, uint64_t offset, void* buffer, size_t size, const std::string& path) {
  if (::fseeko(in.file.get(), static_cast<off_t>(offset), SEEK_SET) != 0 ||
      std::fread(buffer, 1, size, in.file.get()) != size)
    throw PackError("cannot read " + path + ": " + Reason());
}

std::string NoTrailer(const std::string& path, const Installer& in) {
  if (in.size < payload::kTrailerSize)
    return path + ": " + std::to_string(in.size) + " bytes, too short to carry a payload";
  // The 348 is written out in the text and not taken from kTrailerSize, so the two have to change
  // together.
  return path + ": no payload trailer (its last 348 bytes do not open with the signature)";
}

}  // namespace

BuildSummary Build(const BuildOptions& o) {
  if (o.level < 0 || o.level > 9) throw PackError("--level must be 0 to 9");
  std::vector<ManifestEntry> entries = ReadManifest(o.manifest);
  // The trailer holds the count as a signed 32-bit number.
  if (entries.size() > static_cast<size_t>(INT32_MAX)) throw PackError("too many entries");

  // Every source readable and small enough before anything is compressed.
  std::vector<uint64_t> sizes;
  uint64_t total = 0;
  for (const ManifestEntry& e : entries) {
    // Opened only to prove it can be read and to measure it; the handle closes at the end of each
    // round and a worker opens the file again later.
    FilePtr f = OpenForReading(e.source, "source", o.manifest + ":" + std::to_string(e.line) + ": ");
    struct stat st {};
    if (::fstat(::fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode))
      throw PackError(Where(e, o.manifest) + ": not a regular file");
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size > UINT32_MAX) throw PackError(Where(e, o.manifest) + ": file of 4 GiB or more");
    sizes.push_back(size);
    total += size;
  }

  // Replacing one of the inputs would lose it.
  std::error_code ec;
  // Compares the files and not the spelling of their paths, so a link to an input is caught too.
  // An output that does not exist yet gives an error in `ec` and counts as different.
  auto same = [&](const std::string& input) { return fs::equivalent(o.out, input, ec); };
  if (same(o.stub)) throw PackError("the output " + o.out + " is the stub; choose another name");
  if (same(o.manifest)) throw PackError("the output " + o.out + " is the manifest; choose another name");
  for (const ManifestEntry& e : entries)
    if (same(e.source)) throw PackError(Where(e, o.manifest) + ": the output is this source");

  FilePtr stub = OpenForReading(o.stub, "stub");
  struct stat st {};
  if (::fstat(::fileno(stub.get()), &st) != 0) throw PackError("cannot read stub " + o.stub + ": " + Reason());
  uint64_t stub_size = static_cast<uint64_t>(st.st_size);
  // The size if every stream took no bytes, so a hopeless build stops before any compression.
  uint64_t least = stub_size + entries.size() * payload::kEntryHeaderSize + payload::kTrailerSize;
  if (least >= payload::kMaxInstallerSize)
    throw PackError("the installer would reach 2 GiB (stub and headers alone take " +
                    std::to_string(least) + " bytes)");
  if (stub_size >= payload::kTrailerSize) {
    uint8_t tail[payload::kTrailerSize];
    // The last seek returns to the start, where the copy below begins reading.
    if (::fseeko(stub.get(), static_cast<off_t>(stub_size - payload::kTrailerSize), SEEK_SET) != 0 ||
        std::fread(tail, 1, sizeof tail, stub.get()) != sizeof tail || ::fseeko(stub.get(), 0, SEEK_SET) != 0)
      throw PackError("cannot read stub " + o.stub + ": " + Reason());
    if (payload::HasSignature(tail))
      throw PackError("stub " + o.stub + " already carries a payload (it ends with a trailer)");
  }

  TemporaryOutput out(o.out);
  {
    std::vector<uint8_t> buffer(kReadChunk);
    uint64_t copied = 0;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), stub.get())) > 0) {
      out.Write(buffer.data(), n);
      copied += n;
    }
    // The trailer's payload start comes from stub_size, so a stub that changed length during the
    // copy would put every offset wrong.
    if (std::ferror(stub.get()) || copied != stub_size)
      throw PackError("cannot read stub " + o.stub + ": " + Reason());
  }

  // hardware_concurrency may return 0 when the number is unknown.
  int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // No more threads than entries: 16 cores and 3 entries give 3 jobs.
  jobs = static_cast<int>(std::min<size_t>(static_cast<size_t>(jobs), std::max<size_t>(entries.size(), 1)));
  Progress progress(o.progress && total >= kProgressThreshold, total, entries.size());
  uint64_t done_bytes = 0;
  {
    Pipeline pipeline(entries, sizes, o.level, jobs, o.manifest);
    for (size_t i = 0; i < entries.size(); ++i) {
      Compressed c = pipeline.Take(i);
      // Results arrive in manifest order, so the error reported is the earliest entry's, whichever
      // worker failed first. The throw joins the workers and then removes the temporary file.
      if (!c.error.empty()) throw PackError(c.error);
      // The final size if all later streams took no bytes. For the fourth of 10 entries that is
      // what is written, this header and stream, 6 more headers and the trailer.
      uint64_t end = out.written() + payload::kEntryHeaderSize + c.bytes.size() +
                     (entries.size() - 1 - i) * payload::kEntryHeaderSize + payload::kTrailerSize;
      if (end >= payload::kMaxInstallerSize)
        throw PackError(Where(entries[i], o.manifest) +
                        ": the installer would reach 2 GiB with this entry");
      payload::EntryHeader h;
      h.stored_path = entries[i].stored_path;
      h.compressed_size = static_cast<uint32_t>(c.bytes.size());
      // The size counted while compressing, so it describes the same bytes as the CRC.
      h.uncompressed_size = c.size;
      h.stored_crc = c.crc;
      auto header = payload::SerializeEntryHeader(h);
      out.Write(header.data(), header.size());
      out.Write(c.bytes.data(), c.bytes.size());
      done_bytes += sizes[i];
      progress.Update(i + 1, done_bytes);
    }
  }
  payload::Trailer t;
  t.entry_count = static_cast<int32_t>(entries.size());
  t.payload_start = static_cast<uint32_t>(stub_size);
  auto trailer = payload::SerializeTrailer(t);
  // Written last, because readers find it by counting back from the end of the file.
  out.Write(trailer.data(), trailer.size());
  BuildSummary summary;
  summary.payload_start = t.payload_start;
  summary.entries = entries.size();
  summary.uncompressed = done_bytes;
  summary.installer_size = out.written();
  out.Commit();
  return summary;
}

// Reads headers only and skips the compressed bytes, so damage inside a stream does not show here.
void List(const std::string& path, std::ostream& os) {
  Installer in = OpenInstaller(path);
  if (!in.trailer) throw PackError(NoTrailer(path, in));
  os << "payload start: " << in.trailer->payload_start << "\n";
  os << "entries: " << in.trailer->entry_count << (in.trailer->entry_count < 0 ? " (none)" : "")
     << "\n";
  if (in.trailer->entry_count <= 0) return;
  os << "    #  uncompressed    compressed  CRC-32    stored path\n";
  // The trailer's first byte, which entries may reach but not cross.
  uint64_t end = in.size - payload::kTrailerSize;
  uint64_t offset = in.trailer->payload_start;
  for (int32_t i = 1; i <= in.trailer->entry_count; ++i) {
    if (offset + payload::kEntryHeaderSize > end)
      throw PackError(path + ": entry " + std::to_string(i) + "'s header at offset " +
                      std::to_string(offset) + " runs past the trailer");
    uint8_t bytes[payload::kEntryHeaderSize];
    ReadAt(in, offset, bytes, sizeof bytes, path);
    payload::EntryHeader h = payload::ParseEntryHeader(bytes);
    // Holds the numeric columns only. The path has no such bound and goes straight to the stream.
    char line[96];
    std::snprintf(line, sizeof line, "%5d  %12u  %12u  %s  ", i, h.uncompressed_size,
                  h.compressed_size, Hex(h.stored_crc).c_str());
    os << line << Cp1252ToUtf8(h.stored_path) << "\n";
    offset = payload::NextEntryOffset(offset, h.compressed_size);
    // Equality is right for the last entry, which ends where the trailer begins.
    if (offset > end)
      throw PackError(path + ": entry " + std::to_string(i) + "'s compressed bytes run past the trailer");
  }
}

// Unlike List, inflates each stream it can reach. Damage is described on `os` and gives false; a
// failing read still throws.
bool Verify(const std::string& path, std::ostream& os) {
  Installer in = OpenInstaller(path);
  if (!in.trailer) {
    os << NoTrailer(path, in) << "\n";
    return false;
  }
  bool good = true;
  if (in.size >= payload::kMaxInstallerSize) {
    os << path << ": " << in.size << " bytes; the installer must stay under 2 GiB\n";
    good = false;
  }
  // A negative count is treated as no entries.
  int32_t count = std::max<int32_t>(in.trailer->entry_count, 0);
  uint64_t end = in.size - payload::kTrailerSize;
  uint64_t offset = in.trailer->payload_start;
  int bad = 0;
  std::vector<uint8_t> compressed;
  for (int32_t i = 1; i <= count; ++i) {
    std::string name = "entry " + std::to_string(i);
    if (offset + payload::kEntryHeaderSize > end) {
      os << name << ": header at offset " << offset << " runs past the trailer; "
         << (count - i + 1) << " entries missing\n";
      // Each header is found through the one before it, so the rest cannot be reached and all of
      // them count as bad: stopping at entry 8 of 10 adds 3.
      bad += count - i + 1;
      break;
    }
    uint8_t bytes[payload::kEntryHeaderSize];
    ReadAt(in, offset, bytes, sizeof bytes, path);
    payload::EntryHeader h = payload::ParseEntryHeader(bytes);
    name += " " + Cp1252ToUtf8(h.stored_path);
    uint64_t data = offset + payload::kEntryHeaderSize;
    // Tested before the resize, so a damaged size field cannot ask for more memory than the file
    // has bytes.
    if (data + h.compressed_size > end) {
      os << name << ": its " << h.compressed_size << " compressed bytes run past the trailer\n";
      bad += count - i + 1;
      break;
    }
    compressed.resize(h.compressed_size);
    ReadAt(in, data, compressed.data(), compressed.size(), path);
    payload::StreamCheck check = payload::VerifyEntryStream(compressed.data(), compressed.size(),
                                                            h.uncompressed_size, h.stored_crc);
    // The empty path comes first and hides the stream's result, so an entry adds at most one to
    // `bad`.
    if (h.stored_path.empty()) {
      os << name << ": empty stored path\n";
      ++bad;
    } else if (check != payload::StreamCheck::kOk) {
      os << name << ": " << payload::Describe(check) << "\n";
      ++bad;
    }
    // A stream that fails its check still has a usable length, so the walk goes on to the next
    // entry.
    offset = payload::NextEntryOffset(offset, h.compressed_size);
  }
  if (bad) good = false;
  if (good)
    os << "ok: " << count << " entries verified\n";
  else
    os << "bad: " << bad << " of " << count << " entries failed\n";
  return good;
}

}  // namespace pack

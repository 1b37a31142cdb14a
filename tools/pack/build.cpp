#include "tools/pack/build.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "payload/layout.h"
#include "payload/pe_image.h"
#include "payload/reader.h"
#include "payload/segments.h"
#include "tools/pack/compression.h"
#include "tools/pack/host_files.h"
#include "tools/pack/progress.h"
#include "tools/pack/temporary_output.h"
#include "tools/pack/threads.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

constexpr size_t kCopyChunk = 1 << 20;                       // bytes of the stub copied at a time
constexpr uint64_t kProgressThreshold = uint64_t{16} << 20;  // products smaller show no progress

}  // namespace

BuildSummary Build(const BuildOptions& o) {
  if (o.level < 0 || o.level > 9) throw PackError("--level must be 0 to 9");
  std::vector<ManifestEntry> entries = ReadManifest(o.manifest);
  if (entries.size() > static_cast<size_t>(INT32_MAX)) throw PackError("too many entries");

  // Every source readable and small enough before anything is compressed.
  std::vector<uint64_t> sizes;
  uint64_t total = 0;
  for (const ManifestEntry& e : entries) {
    FilePtr f = OpenForReading(e.source, "source", o.manifest + ":" + std::to_string(e.line) + ": ");
    uint64_t size = 0;
    if (!RegularFileSize(f.get(), size)) throw PackError(Where(e, o.manifest) + ": not a regular file");
    if (size > UINT32_MAX) throw PackError(Where(e, o.manifest) + ": file of 4 GiB or more");
    sizes.push_back(size);
    total += size;
  }

  // Replacing one of the inputs would lose it.
  std::error_code ec;
  auto same = [&](const std::string& input) {
    return fs::equivalent(SystemPath(HostPath(o.out)), SystemPath(HostPath(input)), ec);
  };
  if (same(o.stub)) throw PackError("the output " + o.out + " is the stub; choose another name");
  if (same(o.manifest)) throw PackError("the output " + o.out + " is the manifest; choose another name");
  for (const ManifestEntry& e : entries)
    if (same(e.source)) throw PackError(Where(e, o.manifest) + ": the output is this source");

  HostFile stub(OpenForReading(o.stub, "stub"), "cannot read stub " + o.stub + ": ");
  const payload::TrailerRead stub_end = stub.Reading([&] { return payload::ReadTrailer(stub); });
  const uint64_t stub_size = stub_end.file_size;
  uint64_t least = stub_size + entries.size() * payload::kEntryHeaderSize + payload::kTrailerSize;
  if (least >= payload::kMaxInstallerSize)
    throw PackError("the installer would reach 2 GiB (stub and headers alone take " +
                    std::to_string(least) + " bytes)");
  const std::optional<payload::PeLayout> pe =
      stub.Reading([&] { return payload::ReadPeLayout(stub, stub_size); });
  if (pe && pe->Signed())
    throw PackError("stub " + o.stub + " carries a certificate table (it is signed); pack the "
                    "unsigned stub and sign the installer after packing");
  if (stub_end.trailer)
    throw PackError("stub " + o.stub + " already carries a payload (it ends with a trailer)");
  // The installer refuses to start when its payload lies inside its own program image.
  if (!pe) throw PackError("stub " + o.stub + " is not a Windows program (no PE headers)");
  if (pe->image_end > stub_size)
    throw PackError("stub " + o.stub + " is cut short: its headers give " +
                    std::to_string(pe->image_end) + " bytes, the file holds " +
                    std::to_string(stub_size));

  TemporaryOutput out(o.out);
  {
    std::vector<uint8_t> buffer(kCopyChunk);
    uint64_t copied = 0;
    size_t n;
    stub.Seek(0);
    while ((n = stub.Read(buffer.data(), buffer.size())) > 0) {
      out.Write(buffer.data(), n);
      copied += n;
    }
    if (copied != stub_size) throw PackError("cannot read stub " + o.stub + ": it changed size");
  }

  const std::vector<Piece> pieces = PlanPieces(sizes);
  int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(ProcessorCount());
  jobs = static_cast<int>(std::min<size_t>(static_cast<size_t>(jobs), std::max<size_t>(pieces.size(), 1)));
  Progress progress(o.progress && total >= kProgressThreshold, total, entries.size());
  uint64_t done_bytes = 0;
  {
    Pipeline pipeline(entries, pieces, o.level, jobs, o.manifest);
    // Refuses what would take the installer to 2 GiB: `more` bytes now, then the headers of the
    // entries after entry `i` and the trailer.
    auto fits = [&](size_t i, uint64_t more) {
      uint64_t end = out.written() + more + (entries.size() - 1 - i) * payload::kEntryHeaderSize +
                     payload::kTrailerSize;
      if (end >= payload::kMaxInstallerSize)
        throw PackError(Where(entries[i], o.manifest) +
                        ": the installer would reach 2 GiB with this entry");
    };
    size_t next = 0;  // the next piece to take
    for (size_t i = 0; i < entries.size(); ++i) {
      payload::EntryHeader h;
      h.stored_path = entries[i].stored_path;
      if (pieces[next].segments == 0) {
        Compressed c = pipeline.Take(next++);
        if (!c.error.empty()) throw PackError(c.error);
        fits(i, payload::kEntryHeaderSize + c.bytes.size());
        h.compressed_size = static_cast<uint32_t>(c.bytes.size());
        h.uncompressed_size = c.size;
        h.stored_crc = c.crc;
        auto header = payload::SerializeEntryHeader(h);
        out.Write(header.data(), header.size());
        out.Write(c.bytes.data(), c.bytes.size());
        done_bytes += sizes[i];
        progress.Update(i + 1, done_bytes);
        continue;
      }
      // A segmented entry: its header, with the stream's sizes and the segment table, is written
      // once the last segment is; the segments go between the zlib header and the Adler-32.
      const uint64_t header_at = out.written();
      const std::array<uint8_t, payload::kEntryHeaderSize> placeholder{};
      fits(i, payload::kEntryHeaderSize + payload::kZlibHeaderSize);
      out.Write(placeholder.data(), placeholder.size());
      const uint64_t data_at = out.written();
      uint8_t zlib_header[payload::kZlibHeaderSize];
      ZlibHeader(o.level, zlib_header);
      out.Write(zlib_header, sizeof zlib_header);
      payload::SegmentTable table;
      table.segment_size = SegmentSize(sizes[i]);
      uint32_t crc = 0, adler = 1;
      uint64_t size = 0;
      const uint32_t count = pieces[next].segments;
      for (uint32_t k = 0; k < count; ++k) {
        Compressed c = pipeline.Take(next++);
        if (!c.error.empty()) throw PackError(c.error);
        fits(i, c.bytes.size() + payload::kZlibTrailerSize);
        table.starts.push_back(static_cast<uint32_t>(out.written() - data_at));
        out.Write(c.bytes.data(), c.bytes.size());
        crc = static_cast<uint32_t>(crc32_combine(crc, c.crc, static_cast<z_off_t>(c.size)));
        adler = static_cast<uint32_t>(adler32_combine(adler, c.adler, static_cast<z_off_t>(c.size)));
        size += c.size;
        done_bytes += c.size;
        progress.Update(i, done_bytes);
      }
      const uint8_t check[payload::kZlibTrailerSize] = {
          static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
          static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)};
      out.Write(check, sizeof check);
      h.compressed_size = static_cast<uint32_t>(out.written() - data_at);
      h.uncompressed_size = static_cast<uint32_t>(size);
      h.stored_crc = crc;
      auto header = payload::SerializeEntryHeader(h);
      const auto field = payload::SerializeSegmentTable(table);
      std::copy(field.begin(), field.end(), header.begin() + payload::kSegmentTableAt);
      // The table as the installer will read it.
      if (!payload::ParseSegmentTable(header.data()).table)
        throw PackError(Where(entries[i], o.manifest) + ": segment table does not hold");
      out.WriteAt(header_at, header.data(), header.size());
      progress.Update(i + 1, done_bytes);
    }
  }
  payload::Trailer t;
  t.entry_count = static_cast<int32_t>(entries.size());
  t.payload_start = static_cast<uint32_t>(stub_size);
  auto trailer = payload::SerializeTrailer(t);
  out.Write(trailer.data(), trailer.size());
  BuildSummary summary;
  summary.payload_start = t.payload_start;
  summary.entries = entries.size();
  summary.uncompressed = done_bytes;
  summary.installer_size = out.written();
  out.Commit();
  return summary;
}

}  // namespace pack

// Helper processes for the extraction: copies of the installer that write whole entries handed
// to them, each through a ring of requests in memory it shares with the installer. Under Wine a
// process opens and closes its file handles one at a time (a lock of the process's around its
// server's answers), so small files go no faster on more threads of one process; each helper
// has that lock to itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// One whole entry to write: the compressed stream at `data_at` in the installer file, inflated
// into `destination` and checked as the installation checks any entry.
struct HelperRequest {
  uint64_t data_at = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint32_t stored_crc = 0;
  std::string destination;
};

// What became of a request. The values travel between the processes: never renumbered.
enum class HelperOutcome : int32_t {
  kPending = 0,       // still running
  kInstalled = 1,     // written in full and verified
  kNotInstalled = 2,  // not written in full, or not verified
  kStopped = 3,       // the installer file could not be read, or there was no memory
  kLost = 4,          // its helper ended before it answered: the caller writes it itself
};

class Helpers {
 public:
  virtual ~Helpers() = default;
  // Hands `request` to a helper (starting them with the first); a ticket to poll, or nullopt when
  // none can take it (none could be started, every ring is full, the destination is too long
  // for a slot): the caller writes the entry itself. Never throws.
  virtual std::optional<uint32_t> Hand(const HelperRequest& request) = 0;
  // What became of the ticket's request; once it is no longer kPending the ticket is spent.
  // Never throws.
  virtual HelperOutcome Poll(uint32_t ticket) = 0;
  // How many requests the helpers hold at once, started or not.
  virtual size_t Capacity() const = 0;
  // Waits a moment for the helpers (about a millisecond), and notices one that ended.
  virtual void Rest() = 0;
  // Ends the helpers once each finished the request it is on; a ticket not yet answered is
  // lost. The next Hand starts them again.
  virtual void End() = 0;
};

}  // namespace platform

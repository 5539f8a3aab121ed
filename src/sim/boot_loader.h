// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decoder's boot loader on the parallel cable: an IEEE 1284 peripheral that answers the
// negotiation and termination, takes bytes with the compatibility-mode Busy/Strobe handshake,
// and, once the announced count has arrived and its byte sum matches, programs the memory the
// address names and reports on the serial side. It drives lines only while it listens: from the
// service monitor's acceptance of an upload until the monitor takes its next command or the
// termination after the data.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/decoder_memories.h"
#include "sim/simulated_parallel_port.h"

namespace tevarro::sim {

// Switches that make the loader misbehave, for tests of the program's error paths.
struct BootLoaderFaults {
  // Compared with a default-made one to tell which part of the decoder a switch reaches.
  friend bool operator==(const BootLoaderFaults&, const BootLoaderFaults&) = default;
  bool ignore_negotiation = false;    // never answers phase 2 of a negotiation
  bool select_high_at_phase6 = false;  // keeps Select high when it acknowledges the request
  bool report_data_available = false;  // nFault low after the negotiation ("DA")
  bool stuck_busy = false;             // Busy never clears while it listens
  int busy_reads = 0;                  // status reads that show Busy after each byte
  std::set<std::uint64_t> ack_low_at;  // byte positions whose strobe is answered with nAck low...
  int ack_low_repeats = 1;             // ...this many times each (the byte is not taken)
  bool paper_error_stuck = false;      // PError stays high, so a recovery never ends
  bool wrong_byte_sum = false;         // the sum check fails whatever arrived
};

struct BootLoaderStats {
  int negotiations = 0;          // requests answered (phase 6 reached)
  int terminations = 0;          // terminations completed
  std::uint64_t bytes_taken = 0;    // data bytes stored, this upload
  std::uint64_t bytes_refused = 0;  // strobes answered with nAck low, this upload
  int uploads_programmed = 0;
};

// An upload the loader was told to expect (the monitor's accepted announcement).
struct LoaderJob {
  std::string loader;  // "DL", "PL" or "FL"
  std::uint32_t address = 0;
  std::uint64_t size = 0;
  std::uint16_t sum = 0;
};

class BootLoader : public ParallelPeripheral {
 public:
  // send_line writes a line on the serial side as the decoder's own (the end of programming).
  BootLoader(DecoderMemories& memories, std::function<void(const std::string&)> send_line);

  // The monitor accepted an announcement: listen for its bytes.
  void Listen(const LoaderJob& job);
  // The monitor took another command: the loader is no longer in receive mode.
  void StopListening();
  bool listening() const { return listening_; }
  // The verification query's answer: the last upload of that loader was programmed.
  bool Verified(std::string_view loader) const;

  void OnHostLines(const HostLines& lines) override;
  void DriveStatus(PeripheralLines& lines) override;

  BootLoaderFaults faults;
  const BootLoaderStats& stats() const { return stats_; }

 private:
  enum class Mode { Compatibility, RequestAnswered, RequestLatched, Negotiated, Terminating, TerminatingEnd };

  void Reset();
  void TakeByte(std::uint8_t value);
  void Finish();

  DecoderMemories& memories_;
  std::function<void(const std::string&)> send_line_;
  bool listening_ = false;
  LoaderJob job_;
  std::vector<std::uint8_t> received_;
  std::string verified_loader_;  // the loader whose last upload was programmed
  bool finished_ = false;
  Mode mode_ = Mode::Compatibility;
  HostLines last_;
  std::uint8_t request_ = 0;
  bool nack_ = false;
  int busy_left_ = 0;
  int ack_low_left_ = 0;
  std::uint64_t ack_low_position_ = ~std::uint64_t{0};
  BootLoaderStats stats_;
};

}  // namespace tevarro::sim

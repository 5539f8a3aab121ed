// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated decoder's serial service monitor: takes the bytes the program writes, frames them
// into commands by their grammar (commands carry no terminator), checks each checksum and answers
// one line ending in CR per command. Plain logic, no I/O and no locking: the serial server feeds it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/decoder_memories.h"

namespace tevarro::sim {

class BootLoader;

// Switches that make the monitor misbehave, for tests of the program's error paths.
struct ServiceMonitorFaults {
  // Compared with a default-made one to tell which part of the decoder a switch reaches.
  friend bool operator==(const ServiceMonitorFaults&, const ServiceMonitorFaults&) = default;
  bool no_reply = false;              // commands are taken and never answered (nor carried out)
  int error_replies = 0;              // the next N commands are answered "$?C0" and not carried out
  bool garbage = false;               // every reply is replaced by junk bytes ending in CR
  bool drop_carriage_return = false;  // replies go out without their closing CR
  bool parallel_port_bad = false;     // "%PR?" reports a faulty parallel port
  int split_chunks = 1;               // each reply is written in this many pieces...
  int split_delay_ms = 0;             // ...with this pause between them
};

// An upload announced with "%DL=", "%PL=" or "%FL=" and accepted.
struct AcceptedUpload {
  std::string command;  // "DL", "PL" or "FL"
  std::uint32_t address = 0;
  std::uint64_t size = 0;
  std::uint16_t sum = 0;
};

struct ServiceMonitorStats {
  int commands = 0;       // framed commands, good or bad
  int bad_checksums = 0;  // of which the checksum did not match
};

// The replies the monitor gives (besides the EEPROM data line "$EE=" + data + checksum).
inline constexpr std::string_view kErrorReply = "$?C0\r";

// A reply cut into the pieces the split_chunks fault asks for (the whole reply when below 2).
std::vector<std::string> ReplyPieces(const std::string& reply, int chunks);

class ServiceMonitor {
 public:
  explicit ServiceMonitor(DecoderMemories& memories) : memories_(memories) {}

  // The loader on the parallel cable: an accepted announcement puts it into receive mode, any
  // further command takes it out, and the verification query reports what it programmed.
  // Without one, the query reports on the announcement alone.
  void SetBootLoader(BootLoader* loader) { boot_loader_ = loader; }

  // Takes received bytes; returns the replies now due, each a whole line, in order.
  std::vector<std::string> Feed(std::string_view bytes);
  // True while bytes of a command that is not complete are held.
  bool HasIncomplete() const { return !pending_.empty(); }
  // The line went quiet before the command was complete (a command typed without checksum, an
  // unknown code): it is answered as a malformed command.
  std::vector<std::string> FlushIncomplete();
  // Drops the bytes of an incomplete command without answering (its sender has gone).
  void DiscardIncomplete() { pending_.clear(); }

  ServiceMonitorFaults faults;
  const ServiceMonitorStats& stats() const { return stats_; }
  const std::optional<AcceptedUpload>& accepted_upload() const { return accepted_upload_; }

 private:
  // The length of the command at the start of pending_, 0 while it cannot be known yet, -1 for
  // a command whose length can never be known (unknown code, bad length field).
  int CommandLength() const;
  std::string Answer(std::string_view command);
  std::string Carry(std::string_view command);
  void Emit(std::string reply, std::vector<std::string>& out);

  DecoderMemories& memories_;
  std::string pending_;
  ServiceMonitorStats stats_;
  std::optional<AcceptedUpload> accepted_upload_;
  BootLoader* boot_loader_ = nullptr;
};

}  // namespace tevarro::sim

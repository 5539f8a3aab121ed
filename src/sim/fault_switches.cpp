// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/fault_switches.h"

#include <charconv>

#include "sim/simulated_decoder.h"

namespace tevarro::sim {

namespace {

// Turns fault text such as "split:3" into fields of a SimulatorFaults and hands the result to a
// simulated decoder. One table supplies the accepted names, minimum numbers, help texts and
// setters, so a row added there reaches parsing, help and the error list together.
// ApplyFaultSwitch may run several times on the same struct to build up a combination, and nothing
// reaches the decoder until SetFaults passes the parts on. kMaxNumber is the upper limit for every
// switch that takes a number.
constexpr int kMaxNumber = 1000000;

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its order is also the order of lookup and of the listings. The setters capture
// nothing, because FaultSwitch::set is a plain function pointer.
const std::vector<FaultSwitch>& FaultSwitches() {
  using F = SimulatorFaults;
  // An empty number field marks a switch that refuses ":N"; its setter gets 0 and ignores it.
  // ack-low-at takes a number from 0, because byte positions count from 0, and inserts it instead
  // of assigning, so repeated uses accumulate. The other numbered rows overwrite their field. The
  // three rows that write jtag.processor exclude one another: the last one applied wins.
  static const std::vector<FaultSwitch> switches = {
      // The serial service monitor.
      {"no-reply", "", 0, "take every command and never answer it (nor carry it out)",
       [](F& f, int) { f.monitor.no_reply = true; }},
      {"error-replies", "N", 1, "answer the next N commands \"$?C0\" without carrying them out",
       [](F& f, int n) { f.monitor.error_replies = n; }},
      {"garbage", "", 0, "replace every reply by junk bytes ending in CR", [](F& f, int) { f.monitor.garbage = true; }},
      {"no-carriage-return", "", 0, "send every reply without its closing CR",
       [](F& f, int) { f.monitor.drop_carriage_return = true; }},
      {"parallel-port-bad", "", 0, "report a faulty parallel port to \"%PR?\"",
       [](F& f, int) { f.monitor.parallel_port_bad = true; }},
      {"split", "N", 1, "write each reply in N pieces", [](F& f, int n) { f.monitor.split_chunks = n; }},
      {"split-delay", "MS", 1, "wait MS milliseconds between the pieces of a split reply",
       [](F& f, int n) { f.monitor.split_delay_ms = n; }},
      // The boot loader on the parallel port.
      {"ignore-negotiation", "", 0, "boot loader: never answer phase 2 of a negotiation",
       [](F& f, int) { f.boot_loader.ignore_negotiation = true; }},
      {"select-high-at-phase6", "", 0, "boot loader: keep Select high when acknowledging the request",
       [](F& f, int) { f.boot_loader.select_high_at_phase6 = true; }},
      {"data-available", "", 0, "boot loader: report data available (nFault low) after the negotiation",
       [](F& f, int) { f.boot_loader.report_data_available = true; }},
      {"stuck-busy", "", 0, "boot loader: Busy never clears while it listens",
       [](F& f, int) { f.boot_loader.stuck_busy = true; }},
      {"busy-reads", "N", 1, "boot loader: N status reads show Busy after each byte",
       [](F& f, int n) { f.boot_loader.busy_reads = n; }},
      {"ack-low-at", "BYTE", 0, "boot loader: answer the strobe of byte BYTE (from 0) with nAck low (repeatable)",
       [](F& f, int n) { f.boot_loader.ack_low_at.insert(static_cast<std::uint64_t>(n)); }},
      {"ack-low-repeats", "N", 1, "boot loader: ...that many times for each such byte",
       [](F& f, int n) { f.boot_loader.ack_low_repeats = n; }},
      {"paper-error-stuck", "", 0, "boot loader: PError stays high, so a recovery never ends",
       [](F& f, int) { f.boot_loader.paper_error_stuck = true; }},
      {"wrong-byte-sum", "", 0, "boot loader: the sum check fails whatever arrived",
       [](F& f, int) { f.boot_loader.wrong_byte_sum = true; }},
      // The parallel port itself.
      {"lpt-dead", "", 0, "parallel port: nothing answers at its addresses (every register reads FF, writes go nowhere)",
       [](F& f, int) { f.port.dead = true; }},
      // The processor's JTAG port.
      {"jtag-sti5512", "", 0, "JTAG: the processor identifies as an STi5512",
       [](F& f, int) { f.jtag.processor = JtagProcessor::Sti5512; }},
      {"jtag-unknown-cpu", "", 0, "JTAG: the processor's identification is unknown",
       [](F& f, int) { f.jtag.processor = JtagProcessor::Unknown; }},
      {"jtag-no-target", "", 0, "JTAG: nothing drives TDO (no cable or no decoder)",
       [](F& f, int) { f.jtag.processor = JtagProcessor::None; }},
      {"tdo-stuck-high", "", 0, "JTAG: TDO reads 1 whatever the target does", [](F& f, int) { f.jtag.tdo_stuck_high = true; }},
      {"tdo-stuck-low", "", 0, "JTAG: TDO reads 0 whatever the target does", [](F& f, int) { f.jtag.tdo_stuck_low = true; }},
      {"tdo-unstable", "", 0, "JTAG: TDO reads come back flipped now and then (the same flips every run)",
       [](F& f, int) { f.jtag.tdo_unstable = true; }},
      {"jtag-chain-two", "", 0, "JTAG: a second device (4-bit IR, bypass only) sits between the processor and TDO",
       [](F& f, int) { f.jtag.chain_two = true; }},
      {"late-acknowledge", "N", 1, "JTAG: each data packet from the PC is acknowledged N clocks later than usual",
       [](F& f, int n) { f.jtag.late_acknowledge = n; }},
      {"slow-reads", "N", 1, "JTAG: each block read is prepared for N clocks, acknowledging every 32 meanwhile",
       [](F& f, int n) { f.jtag.read_preparation = n; }},
      {"keeps-sending", "N", 1, "JTAG: the next block read of flash falls silent N clocks halfway, then sends the rest",
       [](F& f, int n) { f.jtag.keeps_sending = n; }},
      {"dropped-acknowledges", "N", 1, "JTAG: the next N data packets are neither acknowledged nor taken",
       [](F& f, int n) { f.jtag.dropped_acknowledges = n; }},
      {"sending-at-drain", "", 0, "JTAG: the target never stops sending, so every drain gives up",
       [](F& f, int) { f.jtag.sending_at_drain = true; }},
      {"dcu-slow", "N", 1, "JTAG: the DCU shows the trap running only at the Nth read of its control word",
       [](F& f, int n) { f.jtag.dcu_start_reads = n; }},
      {"trap-slow", "N", 1, "JTAG: every trap command reports done only at its Nth status poll",
       [](F& f, int n) { f.jtag.trap_polls = n; }},
      {"trap-poll-no-answer", "", 0, "JTAG: the status polls of a running trap command get no answer at all",
       [](F& f, int) { f.jtag.trap_poll_no_answer = true; }},
      {"dcu-no-answer", "", 0, "JTAG: the DCU takes every request but answers no block read (no word of it can be read)",
       [](F& f, int) { f.jtag.dcu_no_answer = true; }},
      {"trap-never-completes", "", 0, "JTAG: trap commands are taken but never report done",
       [](F& f, int) { f.jtag.trap_never_completes = true; }},
      {"failing-erases", "N", 1, "JTAG: the next N block erases leave the block as it was",
       [](F& f, int n) { f.jtag.failing_erases = n; }},
      {"bit-flips-on-read", "N", 1, "JTAG: the next N flash block reads come back with one bit flipped",
       [](F& f, int n) { f.jtag.bit_flips_on_read = n; }},
      {"short-block-length", "N", 1, "JTAG: every other read block is answered with length N",
       [](F& f, int n) { f.jtag.short_block_length = n; }},
  };
  return switches;
}

// Names must match exactly, case included. The setter runs only after the text has passed the
// checks, so a false return leaves faults as it was; on success error is not touched.
bool ApplyFaultSwitch(std::string_view fault_text, SimulatorFaults& faults, std::string& error) {
  const auto colon = fault_text.find(':');
  // Without a colon, find gives npos and substr takes the whole text: "garbage" is all name, while
  // "split:3" gives the name "split".
  const std::string_view name = fault_text.substr(0, colon);
  for (const FaultSwitch& s : FaultSwitches()) {
    if (s.name != name) continue;
    int n = 0;
    if (!s.number.empty()) {
      // "split" and "split:" both end up with an empty text here and are refused below as a
      // missing number.
      const std::string_view text = colon == std::string_view::npos ? std::string_view() : fault_text.substr(colon + 1);
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      // from_chars stops at the first character it can't use, so comparing end with the end of the
      // text is what refuses "3x". A number too large for int is reported in ec, and "-1" parses
      // but falls below the minimum.
      if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < s.min_number ||
          n > kMaxNumber) {
        error = "fault " + std::string(name) + " takes :" + std::string(s.number) + ", a number from " +
                std::to_string(s.min_number) + " to " + std::to_string(kMaxNumber) + " (" + std::string(fault_text) + ")";
        return false;
      }
    } else if (colon != std::string_view::npos) {
      // A bare colon is enough: "garbage:" is refused just like "garbage:1".
      error = "fault " + std::string(name) + " takes no number (" + std::string(fault_text) + ")";
      return false;
    }
    s.set(faults, n);
    return true;
  }
  // Reached only when no row matched, which includes an empty name as in ":3".
  std::string names;
  for (const FaultSwitch& s : FaultSwitches()) names += (names.empty() ? "" : ", ") + std::string(s.name);
  error = "no fault named '" + std::string(name) + "' (faults: " + names + ")";
  return false;
}

// All four parts are passed on each time, also those no switch touched, so the caller must hand
// over the whole combination rather than just the latest change.
void SetFaults(SimulatedDecoder& decoder, const SimulatorFaults& faults) {
  decoder.SetFaults(faults.monitor);
  decoder.SetBootLoaderFaults(faults.boot_loader);
  decoder.jtag_target().faults = faults.jtag;
  decoder.parallel_port().SetFaults(faults.port);
}

std::string FaultSwitchHelp() {
  std::string help;
  for (const FaultSwitch& s : FaultSwitches()) {
    std::string kind = std::string(s.name) + (s.number.empty() ? "" : ":" + std::string(s.number));
    // Pads to a 24-character column: "split:N" has 7 characters and gets 17 spaces. The comparison
    // comes first because size() is unsigned and 24 - size() would wrap for a longer kind, which
    // gets one space instead.
    help += "      " + kind + std::string(kind.size() < 24 ? 24 - kind.size() : 1, ' ') + std::string(s.effect) + "\n";
  }
  return help;
}

// Unlike the list in the unknown-name error, these names carry ":N" where a number is required.
std::string FaultSwitchNames() {
  std::string names;
  for (const FaultSwitch& s : FaultSwitches())
    names += (names.empty() ? "" : ", ") + std::string(s.name) + (s.number.empty() ? "" : ":" + std::string(s.number));
  return names;
}

}  // namespace tevarro::sim

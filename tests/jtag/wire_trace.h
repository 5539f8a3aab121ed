// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the JTAG cable carries, seen from between the program and the simulated port: every access
// in order, and at every rising edge of TCK the levels the target takes (TMS, TDI, the reset line)
// with the TDO it presents. Beside it, the reference sequence to hold the driver's against: the
// plain three-write clock (set-up write when a line changes, TCK up, TCK down, TDO read first when
// sampled), the reset line, the TAP reset, the instruction scan, the debug-link packets and
// requests with every sample taken and a drain before every request unless told which to skip.
//
// The wiring is stated here again rather than taken from the driver's tables.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "parallel/port_io.h"

namespace tevarro::testing {

namespace cable {
inline constexpr std::uint8_t kTms = 0x01, kTck = 0x02, kTdi = 0x04, kReset = 0x08, kTdo = 0x10;
inline constexpr std::uint16_t kBase = 0x378;
}  // namespace cable

// An access as the trace shows it: a data-register write as its value, a status read as -1.
using Access = int;
inline constexpr Access kStatusRead = -1;

struct RisingEdge {
  std::uint8_t levels;  // TMS, TDI and the reset line as written with TCK up
  bool tdo;             // what the target presents just before the edge
  bool operator==(const RisingEdge&) const = default;
};

class WireRecorder final : public PortIo {
 public:
  explicit WireRecorder(PortIo& inner) : inner_(inner) {}

  std::uint8_t PortIn(std::uint16_t address) override {
    const std::uint8_t v = inner_.PortIn(address);
    if (address == cable::kBase + 1) read_since_edge_ = true;
    if (recording) accesses.push_back(address == cable::kBase + 1 ? kStatusRead : -1000 - address);
    return v;
  }
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    if (address == cable::kBase) {
      if ((value & cable::kTck) != 0 && (data_ & cable::kTck) == 0) {
        // Read past the trace: the target's TDO as the edge finds it.
        const bool tdo = (inner_.PortIn(cable::kBase + 1) & cable::kTdo) != 0;
        edges.push_back({static_cast<std::uint8_t>(value & (cable::kTms | cable::kTdi | cable::kReset)), tdo});
        sampled.push_back(read_since_edge_);
        read_since_edge_ = false;
      }
      data_ = value;
      if (recording) accesses.push_back(value);
    } else if (recording) {
      accesses.push_back(-2000 - address);
    }
    inner_.PortOut(address, value);
  }
  bool OpenPortAccess(std::uint16_t b, std::uint16_t e, Message& error) override {
    return inner_.OpenPortAccess(b, e, error);
  }
  bool ClosePortAccess(std::uint16_t b, std::uint16_t e) override { return inner_.ClosePortAccess(b, e); }
  bool NeedsPermission() const override { return false; }
  void SetBase(std::uint16_t base) override { inner_.SetBase(base); }

  void Clear() {
    accesses.clear();
    edges.clear();
    sampled.clear();
  }

  // The sampled clocks with TDI 0 from edge `from` up to the first packet the PC sends (the first
  // TDI 1 with TMS 0), counted since the last clock with TMS 1 (an instruction scan's zeros are
  // not the link's): a drain on a quiet target is WStartBits of them, a request that goes straight
  // out has none. Whatever the target then takes to answer comes after, and does not count.
  int SampledIdleBeforeFirstPacket(std::size_t from) const {
    int idle = 0;
    for (std::size_t i = from; i < edges.size(); ++i) {
      const std::uint8_t levels = edges[i].levels;
      if ((levels & cable::kTms) != 0) {
        idle = 0;
      } else if ((levels & cable::kTdi) != 0) {
        break;
      } else if (sampled[i]) {
        ++idle;
      }
    }
    return idle;
  }

  // The start searches of `length` clocks from edge `from` on that found the line quiet both ways
  // (sampled, TDI 0, TDO 0, TMS 0): the drains on a quiet target, and the waits for an answer
  // that never came. A target preparing an answer acknowledges every 32 clocks, so its
  // preparation counts as none when length is longer.
  int QuietSearches(std::size_t from, int length) const {
    int searches = 0;
    int run = 0;
    for (std::size_t i = from; i <= edges.size(); ++i) {
      const bool quiet = i < edges.size() && sampled[i] && !edges[i].tdo &&
                         (edges[i].levels & (cable::kTdi | cable::kTms)) == 0;
      if (quiet) {
        ++run;
      } else {
        searches += run / length;
        run = 0;
      }
    }
    return searches;
  }

  // The data packets (1, 1, eight bits, 0) the PC put on TDI from edge `from` on, which must lie
  // between two packets in Shift-DR; its acknowledges (1, 0) are not counted.
  int PcDataPackets(std::size_t from) const {
    int packets = 0;
    int phase = 0;  // 0 idle, 1 a first 1 seen, 2..10 the rest of a data packet
    for (std::size_t i = from; i < edges.size(); ++i) {
      const bool tdi = (edges[i].levels & cable::kTdi) != 0;
      if (phase == 0) {
        phase = tdi ? 1 : 0;
      } else if (phase == 1) {
        phase = tdi ? 2 : 0;
        if (tdi) ++packets;
      } else if (++phase == 11) {
        phase = 0;
      }
    }
    return packets;
  }

  bool recording = true;
  std::vector<Access> accesses;
  std::vector<RisingEdge> edges;
  std::vector<bool> sampled;  // per edge: TDO was read since the edge before

 private:
  PortIo& inner_;
  std::uint8_t data_ = 0;
  bool read_since_edge_ = false;
};

// One clock of the reference sequence, and what the folded driver makes of it.
struct ReferenceClock {
  std::uint8_t levels;   // TMS, TDI, reset
  bool forget = false;   // the reset line changed: the last written value is forgotten first
  bool sampled = false;  // the reference reads TDO for this clock
  bool needed = false;   // the sample can still change a result (not after a sent byte's acknowledge)
  bool park = false;     // a sequence ends here: the folded driver brings TCK down
};

// The reference sequence, on a port; it records its clocks as it goes.
class ReferenceCable {
 public:
  ReferenceCable(PortIo& port, int wait_start_bits) : port_(port), wait_start_bits_(wait_start_bits) {}

  // Carries on where a driver left the cable: the value last written, the reset line, link mode.
  void ContinueFrom(std::uint8_t last_written, bool reset, bool link_mode) {
    last_ = last_written;
    reset_ = reset;
    link_mode_ = link_mode;
  }

  // JtagClock: read TDO when sampling; the set-up write when TMS/TDI/reset change; TCK up; TCK down.
  bool Clock(bool tms, bool tdi, bool sample, bool needed = true) {
    bool tdo = false;
    if (sample) tdo = (port_.PortIn(cable::kBase + 1) & cable::kTdo) != 0;
    const auto v = static_cast<std::uint8_t>((tms ? cable::kTms : 0) | (tdi ? cable::kTdi : 0) |
                                             (reset_ ? cable::kReset : 0));
    if (!last_ || *last_ != v) port_.PortOut(cable::kBase, v);
    port_.PortOut(cable::kBase, static_cast<std::uint8_t>(v | cable::kTck));
    port_.PortOut(cable::kBase, v);
    last_ = v;
    clocks.push_back({v, forget_next_, sample, sample && needed, false});
    forget_next_ = false;
    return tdo;
  }
  void EndOfSequence() {
    if (!clocks.empty()) clocks.back().park = true;
  }

  void SetDcuReset(bool level) {
    reset_ = level;
    last_.reset();
    forget_next_ = true;
    Clock(false, false, false);
    link_mode_ = false;
    EndOfSequence();
  }
  void TapReset() {
    for (int i = 0; i < 5; ++i) Clock(true, false, false);
    Clock(false, false, false);
    link_mode_ = false;
  }
  std::uint32_t ShiftIR(int length, std::uint32_t value) {
    for (bool tms : {true, true, false, false}) Clock(tms, false, false);
    std::uint32_t out = 0;
    for (int i = 0; i < length; ++i)
      if (Clock(i == length - 1, ((value >> i) & 1u) != 0, true)) out |= 1u << i;
    Clock(true, false, false);
    return out;
  }
  void StartJtag() {
    SetDcuReset(false);
    SetDcuReset(true);
    TapReset();
    EndOfSequence();
  }
  void EndJtag() { SetDcuReset(false); }
  std::uint32_t ReadIdcode() {
    TapReset();
    ShiftIR(5, 0x02);
    for (bool tms : {true, false, false}) Clock(tms, false, false);
    std::uint32_t code = 0;
    for (int k = 0; k < 32; ++k)
      if (Clock(k == 31, false, true)) code |= 1u << k;
    Clock(true, false, false);
    EndOfSequence();
    return code;
  }

  void EnterLinkMode() {
    if (link_mode_) return;
    TapReset();
    ShiftIR(5, 0x10);
    for (bool tms : {true, false, false}) Clock(tms, false, false);
    link_mode_ = true;
  }
  bool ReceiveByte(std::uint8_t& byte) {
    unsigned history = 0;
    int waited = 0;
    for (;;) {
      if (waited >= wait_start_bits_) return false;
      history = ((history << 1) | (Clock(false, false, true) ? 1u : 0u)) & 7u;
      ++waited;
      if (history == 0b011) break;
      if (history == 0b010) waited = 0;
    }
    std::uint8_t b = 0;
    for (int k = 0; k < 8; ++k)
      if (Clock(false, k == 4, true)) b = static_cast<std::uint8_t>(b | (1u << k));
    byte = b;
    return true;
  }
  bool SendByte(std::uint8_t byte) {
    for (bool tdi : {false, true, true}) Clock(false, tdi, false);
    bool previous = false;
    bool seen = false;
    for (int k = 0; k < 8; ++k) {
      // The reference samples all eight; a sample taken once the acknowledge was seen cannot
      // change the result.
      const bool s = Clock(false, ((byte >> k) & 1u) != 0, true, !seen);
      if (s && !previous) seen = true;
      previous = s;
    }
    if (!seen) {
      unsigned history = 0;
      for (int i = 0; i < 64 && !seen; ++i) {
        history = ((history << 1) | (Clock(false, false, true) ? 1u : 0u)) & 7u;
        seen = history == 0b010;
      }
    }
    Clock(false, false, false);
    return seen;
  }
  bool SendWord(std::uint32_t w) {
    bool ok = true;
    for (int i = 0; i < 4; ++i) ok = SendByte(static_cast<std::uint8_t>(w >> (8 * i))) && ok;
    return ok;
  }
  bool Drain(int limit) {
    EnterLinkMode();
    std::uint8_t discarded = 0;
    for (int i = 0; i < limit; ++i)
      if (!ReceiveByte(discarded)) return true;
    return false;
  }
  void SendAcknowledge() {
    for (bool tdi : {false, true, false}) Clock(false, tdi, false);
  }
  // drain: false for a request the driver sends straight out, the link being known idle.
  int ReadBlock(std::uint32_t address, std::vector<std::uint8_t>& out, bool drain = true) {
    const int n = ReadBlockExchange(address, out, drain);
    EndOfSequence();
    return n;
  }
  bool WriteWord(std::uint32_t address, std::uint32_t value, bool drain = true) {
    bool ok = !drain || Drain(1022);
    if (ok) {
      SendAcknowledge();
      ok = SendByte(0x04);
      ok = SendWord(address) && ok;
      ok = SendWord(value) && ok;
    }
    EndOfSequence();
    return ok;
  }
  int WriteBlock(std::uint32_t address, const std::vector<std::uint8_t>& data, bool drain = true) {
    const int n = static_cast<int>(data.size());
    bool ok = !drain || Drain(1022);
    if (ok) {
      SendAcknowledge();
      ok = SendByte(static_cast<std::uint8_t>(n & 0xFC));
      ok = SendWord(address) && ok;
      bool acknowledged = true;
      for (int i = 0; i < n && acknowledged; ++i) acknowledged = SendByte(data[static_cast<std::size_t>(i)]);
      ok = ok && acknowledged;
    }
    EndOfSequence();
    return ok ? n : 0;
  }
  bool ReadWord(std::uint32_t address, std::uint32_t& value, bool drain = true) {
    std::vector<std::uint8_t> block;
    if (ReadBlock(address, block, drain) == 0) return false;
    value = block[0] | block[1] << 8 | block[2] << 16 | static_cast<std::uint32_t>(block[3]) << 24;
    return true;
  }

  std::vector<ReferenceClock> clocks;

 private:
  int ReadBlockExchange(std::uint32_t address, std::vector<std::uint8_t>& out, bool drain) {
    if (drain && !Drain(1023)) return 0;
    bool ok = SendByte(0x01);
    ok = SendWord(address) && ok;
    std::uint8_t length = 0;
    if (!ReceiveByte(length)) return 0;
    int n = length & 0xFC;
    if (n == 0) n = 256;
    out.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i)
      if (!ReceiveByte(out[static_cast<std::size_t>(i)])) return 0;
    return ok ? n : 0;
  }

  PortIo& port_;
  int wait_start_bits_;
  std::optional<std::uint8_t> last_;
  bool reset_ = false;
  bool link_mode_ = false;
  bool forget_next_ = false;
};

// The folding the driver documents, applied to a reference sequence: TCK goes down in the write
// that carries the next clock's TMS/TDI/reset (skipped when TCK is down with those lines already),
// then TDO is read when the sample is needed, then TCK goes up; a sequence's end brings TCK down.
inline std::vector<Access> Fold(const std::vector<ReferenceClock>& clocks,
                                std::optional<std::uint8_t> last_written = std::nullopt) {
  std::vector<Access> out;
  std::optional<std::uint8_t> last = last_written;
  for (const ReferenceClock& c : clocks) {
    if (c.forget) last.reset();
    if (!last || *last != c.levels) out.push_back(c.levels);
    if (c.needed) out.push_back(kStatusRead);
    const auto high = static_cast<std::uint8_t>(c.levels | cable::kTck);
    out.push_back(high);
    last = high;
    if (c.park) {
      out.push_back(c.levels);
      last = c.levels;
    }
  }
  return out;
}

}  // namespace tevarro::testing

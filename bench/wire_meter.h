// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Port accesses sorted by what they are for, measured on the wire. A PortIo that sits between the
// program and a backend and sorts every access it forwards:
//
//   by kind   edge    a data-register write that changes TCK
//             set-up  a data-register write that leaves TCK as it was (TMS/TDI/reset change, or
//                     nothing at all)
//             sample  a status-register read
//             other   anything else (the control and extended registers)
//
//   by phase  frame   clocks outside the debug link (reset line, TAP reset, instruction scan)
//             drain   debug-link clocks between two requests: the wait for a target that might
//                     still be sending
//             request the request's own bytes: the PC's acknowledge packet, the command or
//                     length byte, the address word, and for a read the target's length byte
//             data    the data bytes the request carries, either way
//             latency the clocks the PC spends waiting on the target inside a request: a block
//                     read's preparation (from the PC's last request bit to the one idle bit
//                     before the length byte's start, keep-alive acknowledges included) and the
//                     wait for an acknowledge that did not come with the byte's data bits. A
//                     target that answers at once costs none; any real one costs some.
//
// A read whose answer never comes is given up when the PC starts its next packet: its wait and
// whatever the PC does before that packet count as drain.
//
// The phases come from decoding the wire itself (TAP state from TMS, the instruction from TDI
// in Shift-IR, the packets on TDI and TDO in Shift-DR), not from the program's code, so the same
// meter measures any driver. Accesses between two rising edges belong to the clock that ends at
// the second; an idle clock right after a request's last byte or right before its first start
// bit is the packet's own idle bit and counts with the request.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "parallel/port_io.h"

namespace tevarro::bench {

enum class Kind { Edge, Setup, Sample, Other };
enum class Phase { Frame, Drain, Request, Data, Latency };
inline constexpr int kKinds = 4;
inline constexpr int kPhases = 5;

struct Tally {
  std::array<std::array<std::uint64_t, kKinds>, kPhases> accesses{};
  std::array<std::uint64_t, kPhases> clocks{};

  std::uint64_t Of(Phase p) const {
    std::uint64_t n = 0;
    for (auto v : accesses[static_cast<int>(p)]) n += v;
    return n;
  }
  std::uint64_t Of(Phase p, Kind k) const { return accesses[static_cast<int>(p)][static_cast<int>(k)]; }
  std::uint64_t OfKind(Kind k) const {
    std::uint64_t n = 0;
    for (const auto& row : accesses) n += row[static_cast<int>(k)];
    return n;
  }
  std::uint64_t Total() const {
    std::uint64_t n = 0;
    for (int p = 0; p < kPhases; ++p) n += Of(static_cast<Phase>(p));
    return n;
  }
};

class JtagWireMeter final : public PortIo {
 public:
  explicit JtagWireMeter(PortIo& inner) : inner_(inner) {}

  std::uint8_t PortIn(std::uint16_t address) override {
    Count(address == base_ + 1 ? Kind::Sample : Kind::Other);
    return inner_.PortIn(address);
  }
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    if (address != base_) {
      Count(Kind::Other);
      inner_.PortOut(address, value);
      return;
    }
    const bool rising = (value & kTck) != 0 && (last_ & kTck) == 0;
    Count(((value ^ last_) & kTck) != 0 ? Kind::Edge : Kind::Setup);
    // What the target presents on TDO just before this edge, read without counting it.
    const bool tdo = rising && (inner_.PortIn(static_cast<std::uint16_t>(base_ + 1)) & kTdo) != 0;
    inner_.PortOut(address, value);
    last_ = value;
    if ((value & kReset) == 0) ResetTap();
    if (rising) Clock((value & kTms) != 0, (value & kTdi) != 0, tdo);
  }
  bool OpenPortAccess(std::uint16_t base, std::uint16_t extended_base, Message& error) override {
    return inner_.OpenPortAccess(base, extended_base, error);
  }
  bool ClosePortAccess(std::uint16_t base, std::uint16_t extended_base) override {
    return inner_.ClosePortAccess(base, extended_base);
  }
  bool NeedsPermission() const override { return inner_.NeedsPermission(); }
  void SetBase(std::uint16_t base) override {
    base_ = base;
    inner_.SetBase(base);
  }

  // What was counted since the last Clear; the accesses after the last rising edge count as frame.
  Tally Read() const {
    Tally t = tally_;
    for (const Bucket& b : idle_run_) Add(t, b, Phase::Drain);
    for (const Bucket& b : awaiting_) Add(t, b, Phase::Latency);
    Add(t, current_, Phase::Frame);
    return t;
  }
  void Clear() {
    tally_ = Tally{};
    idle_run_.clear();
    awaiting_.clear();
    current_ = Bucket{};
  }

 private:
  // The cable's wiring, stated here again so that the meter depends on nothing it measures.
  static constexpr std::uint8_t kTms = 0x01, kTck = 0x02, kTdi = 0x04, kReset = 0x08, kTdo = 0x10;
  static constexpr std::uint32_t kIrIdcode = 0x02, kIrLink = 0x10;

  enum Tap : std::uint8_t {
    TestLogicReset, RunTestIdle, SelectDrScan, CaptureDr, ShiftDr, Exit1Dr, PauseDr, Exit2Dr, UpdateDr,
    SelectIrScan, CaptureIr, ShiftIr, Exit1Ir, PauseIr, Exit2Ir, UpdateIr,
  };

  struct Bucket {
    std::array<std::uint64_t, kKinds> n{};
    bool closed = false;
  };

  // One direction of the debug link: 1, 1, eight data bits is a byte; 1, 0 an acknowledge.
  struct PacketParser {
    enum Event { None, Byte, Ack };
    int state = 0;  // 0 idle, 1 one start bit, 2..9 data bits
    std::uint8_t value = 0;
    bool started = false;  // the last bit was the first start bit of a packet
    Event Step(bool bit) {
      started = false;
      switch (state) {
        case 0:
          if (bit) {
            state = 1;
            started = true;
          }
          return None;
        case 1:
          if (!bit) {
            state = 0;
            return Ack;
          }
          state = 2;
          value = 0;
          return None;
        default:
          if (bit) value = static_cast<std::uint8_t>(value | (1u << (state - 2)));
          if (++state == 10) {
            state = 0;
            return Byte;
          }
          return None;
      }
    }
  };

  enum class Request { Between, Opening, ReadHeader, AwaitLength, ReadData, WriteHeader, WriteData };
  // What a link clock is: between requests, waiting for a read's answer (decided once the answer
  // starts), or counted in a phase.
  enum class LinkPart { Between, Awaiting, Counted };

  void Count(Kind k) { ++current_.n[static_cast<int>(k)]; }

  static void Add(Tally& t, const Bucket& b, Phase p) {
    for (int k = 0; k < kKinds; ++k) t.accesses[static_cast<int>(p)][k] += b.n[static_cast<std::size_t>(k)];
    if (b.closed) ++t.clocks[static_cast<int>(p)];
  }

  void ResetTap() {
    tap_ = TestLogicReset;
    ir_ = kIrIdcode;
  }

  void Clock(bool tms, bool tdi, bool tdo) {
    current_.closed = true;
    Phase phase = Phase::Frame;
    LinkPart part = LinkPart::Counted;
    const bool link = tap_ == ShiftDr && ir_ == kIrLink;
    if (link) {
      part = LinkClock(tdi, tdo, phase);
    } else {
      GiveUpAwaiting();
      request_ = Request::Between;
      pc_ = PacketParser{};
      target_ = PacketParser{};
      awaiting_ack_ = false;
    }
    if (part == LinkPart::Between) {
      idle_run_.push_back(current_);
    } else if (part == LinkPart::Awaiting) {
      awaiting_.push_back(current_);
    } else {
      const bool busy = phase == Phase::Request || phase == Phase::Data || phase == Phase::Latency;
      CloseIdleRun(busy);
      Add(tally_, current_, phase);
      previous_busy_ = busy;
    }
    current_ = Bucket{};
    Step(tms, tdi);
  }

  // The idle clocks since the last request: the first and the last are the packets' own idle
  // bits when a request lies on that side; the others are the drain.
  void CloseIdleRun(bool request_follows) {
    for (std::size_t i = 0; i < idle_run_.size(); ++i) {
      const bool tail = i == 0 && previous_busy_;
      const bool lead = i + 1 == idle_run_.size() && request_follows;
      Add(tally_, idle_run_[i], tail || lead ? Phase::Request : Phase::Drain);
    }
    idle_run_.clear();
  }

  // A read's answer did not come: the clocks spent waiting for it count as drain.
  void GiveUpAwaiting() {
    for (const Bucket& b : awaiting_) Add(tally_, b, Phase::Drain);
    awaiting_.clear();
  }

  // What the clock is; its phase when counted.
  LinkPart LinkClock(bool tdi, bool tdo, Phase& phase) {
    const int pc_was = pc_.state;
    const int target_was = target_.state;
    const auto from_pc = pc_.Step(tdi);
    const auto from_target = target_.Step(tdo);
    if (pc_was == 1 && pc_.state == 2) acknowledged_ = false;  // a data packet from the PC begins
    if (from_target == PacketParser::Ack) acknowledged_ = true;
    if (awaiting_ack_) {
      // The PC waits on for an acknowledge that did not come with its byte's data bits, until it
      // shows or the PC sends on without it.
      if (from_target == PacketParser::Ack || pc_.started) awaiting_ack_ = false;
      if (from_target == PacketParser::Ack || awaiting_ack_) {
        phase = Phase::Latency;
        return LinkPart::Counted;
      }
    }
    const LinkPart part = RequestClock(from_pc, from_target, target_was, phase);
    if (from_pc == PacketParser::Byte && !acknowledged_) awaiting_ack_ = true;
    return part;
  }

  LinkPart RequestClock(PacketParser::Event from_pc, PacketParser::Event from_target, int target_was, Phase& phase) {
    switch (request_) {
      case Request::Between:
        if (!pc_.started) return LinkPart::Between;
        request_ = Request::Opening;
        phase = Phase::Request;
        return LinkPart::Counted;
      case Request::Opening:
        phase = Phase::Request;
        if (from_pc == PacketParser::Ack) {
          request_ = Request::WriteHeader;
          header_ = 0;
        } else if (from_pc == PacketParser::Byte) {
          if (pc_.value == 0x01) {
            request_ = Request::ReadHeader;
            header_ = 1;
          } else {  // a write without its leading acknowledge
            request_ = Request::WriteHeader;
            remaining_ = pc_.value & 0xFC;
            header_ = 1;
          }
        }
        return LinkPart::Counted;
      case Request::ReadHeader:
        phase = Phase::Request;
        if (from_pc == PacketParser::Byte && ++header_ == 5) {
          request_ = Request::AwaitLength;
          stop_bit_ = true;
        }
        return LinkPart::Counted;
      case Request::AwaitLength:
        phase = Phase::Request;
        if (stop_bit_) {  // the PC's last packet's own idle bit
          stop_bit_ = false;
          answering_ = false;
          return LinkPart::Counted;
        }
        if (!answering_ && pc_.started) {  // no answer came: the PC goes on with something else
          GiveUpAwaiting();
          request_ = Request::Opening;
          return LinkPart::Counted;
        }
        if (!answering_ && target_was == 1 && target_.state == 2) {
          answering_ = true;
          // The length byte's second start bit: its first and the idle bit before it belong to
          // the answer as an immediate one has them; every clock before is the target's latency.
          const std::size_t own = std::min<std::size_t>(2, awaiting_.size());
          for (std::size_t i = 0; i < awaiting_.size(); ++i)
            Add(tally_, awaiting_[i], i + own >= awaiting_.size() ? Phase::Request : Phase::Latency);
          awaiting_.clear();
          return LinkPart::Counted;
        }
        if (from_target == PacketParser::Byte) {
          remaining_ = target_.value & 0xFC;
          if (remaining_ == 0) remaining_ = 256;
          request_ = Request::ReadData;
          return LinkPart::Counted;
        }
        return answering_ ? LinkPart::Counted : LinkPart::Awaiting;
      case Request::ReadData:
        phase = Phase::Data;
        if (from_target == PacketParser::Byte && --remaining_ == 0) request_ = Request::Between;
        return LinkPart::Counted;
      case Request::WriteHeader:
        phase = Phase::Request;
        if (from_pc == PacketParser::Byte) {
          if (header_ == 0) remaining_ = pc_.value & 0xFC;
          if (++header_ == 5) request_ = remaining_ > 0 ? Request::WriteData : Request::Between;
        }
        return LinkPart::Counted;
      case Request::WriteData:
        phase = Phase::Data;
        if (from_pc == PacketParser::Byte && --remaining_ == 0) request_ = Request::Between;
        return LinkPart::Counted;
    }
    return LinkPart::Counted;
  }

  void Step(bool tms, bool tdi) {
    static constexpr std::array<std::array<Tap, 2>, 16> kNext = {{
        {RunTestIdle, TestLogicReset}, {RunTestIdle, SelectDrScan}, {CaptureDr, SelectIrScan},
        {ShiftDr, Exit1Dr},            {ShiftDr, Exit1Dr},          {PauseDr, UpdateDr},
        {PauseDr, Exit2Dr},            {ShiftDr, UpdateDr},         {RunTestIdle, SelectDrScan},
        {CaptureIr, TestLogicReset},   {ShiftIr, Exit1Ir},          {ShiftIr, Exit1Ir},
        {PauseIr, UpdateIr},           {PauseIr, Exit2Ir},          {ShiftIr, UpdateIr},
        {RunTestIdle, SelectDrScan},
    }};
    if (tap_ == ShiftIr) ir_shift_ = (ir_shift_ >> 1) | (tdi ? 0x10u : 0u);
    tap_ = kNext[tap_][tms ? 1 : 0];
    if (tap_ == TestLogicReset) ir_ = kIrIdcode;
    if (tap_ == UpdateIr) ir_ = ir_shift_ & 0x1F;
  }

  PortIo& inner_;
  std::uint16_t base_ = 0x378;
  std::uint8_t last_ = 0;
  Tap tap_ = TestLogicReset;
  std::uint32_t ir_ = kIrIdcode;
  std::uint32_t ir_shift_ = 0;
  PacketParser pc_;
  PacketParser target_;
  Request request_ = Request::Between;
  int header_ = 0;
  int remaining_ = 0;
  bool previous_busy_ = false;
  bool stop_bit_ = false;       // the next clock is the PC's idle bit after a read's address
  bool answering_ = false;      // the target's length byte has begun
  bool acknowledged_ = false;   // the target acknowledged the PC's data packet in progress
  bool awaiting_ack_ = false;   // the PC's byte is out and its acknowledge has not come
  Bucket current_;
  std::vector<Bucket> idle_run_;
  std::vector<Bucket> awaiting_;  // a read's clocks since its address, until its answer starts
  Tally tally_;
};

// The 1284 upload's accesses by register and direction.
struct UploadTally {
  std::uint64_t status_reads = 0, data_writes = 0, control_reads = 0, control_writes = 0, other = 0;
  std::uint64_t Total() const { return status_reads + data_writes + control_reads + control_writes + other; }
  UploadTally operator-(const UploadTally& o) const {
    return {status_reads - o.status_reads, data_writes - o.data_writes, control_reads - o.control_reads,
            control_writes - o.control_writes, other - o.other};
  }
};

class UploadWireMeter final : public PortIo {
 public:
  explicit UploadWireMeter(PortIo& inner) : inner_(inner) {}
  std::uint8_t PortIn(std::uint16_t address) override {
    if (address == base_ + 1) {
      ++tally.status_reads;
    } else if (address == base_ + 2) {
      ++tally.control_reads;
    } else {
      ++tally.other;
    }
    return inner_.PortIn(address);
  }
  void PortOut(std::uint16_t address, std::uint8_t value) override {
    if (address == base_) {
      ++tally.data_writes;
    } else if (address == base_ + 2) {
      ++tally.control_writes;
    } else {
      ++tally.other;
    }
    inner_.PortOut(address, value);
  }
  bool OpenPortAccess(std::uint16_t base, std::uint16_t extended_base, Message& error) override {
    return inner_.OpenPortAccess(base, extended_base, error);
  }
  bool ClosePortAccess(std::uint16_t base, std::uint16_t extended_base) override {
    return inner_.ClosePortAccess(base, extended_base);
  }
  bool NeedsPermission() const override { return inner_.NeedsPermission(); }
  void SetBase(std::uint16_t base) override {
    base_ = base;
    inner_.SetBase(base);
  }

  UploadTally tally;

 private:
  PortIo& inner_;
  std::uint16_t base_ = 0x378;
};

}  // namespace tevarro::bench

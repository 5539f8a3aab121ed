// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/debug_link.h"

#include <array>
#include <utility>

#include "jtag/jtag_signals.h"

namespace tevarro {

namespace {

// The drain gives up after this many pending bytes; one fewer before a write, whose leading
// acknowledge takes the place of a byte.
constexpr int kDrainLimitRead = 1023;
constexpr int kDrainLimitWrite = 1022;
constexpr int kAcknowledgeWait = 64;

}  // namespace

void DebugLink::EnterLinkMode() {
  if (tap_.link_mode()) return;
  // The link comes up in whatever state the target's DCU is in: the next request drains first.
  link_idle_ = false;
  tap_.TapReset();
  tap_.ShiftIR(jtag::kIrLength, jtag::kIrDebugLink);
  for (bool tms : {true, false, false}) tap_.JtagClock(tms, false, false);
  tap_.set_link_mode(true);
}

bool DebugLink::LinkReceiveByte(std::uint8_t& byte) {
  // The last three samples, newest in bit 0.
  unsigned history = 0;
  const int limit = settings_.WStartBits;
  int waited = 0;
  for (;;) {
    if (waited >= limit) return false;
    history = ((history << 1) | (tap_.JtagClock(false, false, true) ? 1u : 0u)) & 7u;
    ++waited;
    if (history == 0b011) break;
    // The target acknowledging one of our packets: it is alive, so the wait starts again.
    if (history == 0b010) waited = 0;
  }
  std::uint8_t b = 0;
  for (int k = 0; k < 8; ++k) {
    // Our acknowledge (1, 0) travels on TDI while the byte arrives.
    if (tap_.JtagClock(false, k == 4, true)) b = static_cast<std::uint8_t>(b | (1u << k));
  }
  byte = b;
  return true;
}

bool DebugLink::LinkSendByte(std::uint8_t byte) {
  for (bool tdi : {false, true, true}) tap_.JtagClock(false, tdi, false);
  bool previous = false;  // the first sample counts as following a 0
  bool seen = false;
  for (int k = 0; k < 8; ++k) {
    // Once the acknowledge is seen no later sample can change the result: the byte's remaining
    // data clocks go out unsampled. The target gets the same clocks and the same TDI.
    const bool s = tap_.JtagClock(false, ((byte >> k) & 1u) != 0, !seen);
    if (seen) continue;
    if (s && !previous) seen = true;
    previous = s;
  }
  if (!seen) {
    unsigned history = 0;
    for (int i = 0; i < kAcknowledgeWait; ++i) {
      history = ((history << 1) | (tap_.JtagClock(false, false, true) ? 1u : 0u)) & 7u;
      if (history == 0b010) {
        seen = true;
        break;
      }
    }
  }
  tap_.JtagClock(false, false, false);
  return seen;
}

bool DebugLink::LinkSendWord(std::uint32_t word) {
  bool ok = true;
  for (int i = 0; i < 4; ++i) ok = LinkSendByte(static_cast<std::uint8_t>(word >> (8 * i))) && ok;
  return ok;
}

bool DebugLink::Drain(int limit) {
  EnterLinkMode();
  std::uint8_t discarded = 0;
  for (int i = 0; i < limit; ++i) {
    if (!LinkReceiveByte(discarded)) return true;
  }
  return false;
}

void DebugLink::SendAcknowledge() {
  for (bool tdi : {false, true, false}) tap_.JtagClock(false, tdi, false);
}

template <typename Send>
auto DebugLink::Request(int drain_limit, Send send) -> decltype(send(std::declval<RequestEnd&>())) {
  using Result = decltype(send(std::declval<RequestEnd&>()));
  EnterLinkMode();
  // The drain runs before a request only when the link's state is unknown, or always when the
  // configuration asks for it. After a request that ended cleanly the target has sent all it had
  // and the line is idle, so the next request goes straight out: the target sees the same request
  // on the same idle line, only without the idle clocks of a drain that would have found nothing.
  const bool drained = !link_idle_ || settings_.VaciarEnlaceJtag;
  link_idle_ = false;
  if (drained && !Drain(drain_limit)) {
    tap_.ParkClock();  // a request ends with TCK low, however it ends (see below)
    return Result{};
  }
  RequestEnd end;
  Result result = send(end);
  if (!end.ok && !drained) {
    // Failed without the drain it would have had: drained now, and sent once more before it
    // counts as failed. The target sees a drain and then the request whole, as it would have
    // with the drain in front of the first attempt; the bytes it took of that attempt belong to
    // an interrupted request, which a target gives up as the drain's idle clocks pass.
    end = RequestEnd{};
    result = Drain(drain_limit) ? send(end) : Result{};
  }
  link_idle_ = end.ok && end.idle;
  // TCK down after the request's last clock: between requests (a repaint, the stop check, the end
  // of the operation) the port rests as it did when every clock ended with TCK low.
  tap_.ParkClock();
  return result;
}

int DebugLink::ReadBlock(std::uint32_t address, std::span<std::uint8_t> buffer) {
  return Request(kDrainLimitRead, [&](RequestEnd& end) {
    bool ok = LinkSendByte(jtag::kRequestReadBlock);
    ok = LinkSendWord(address) && ok;
    std::uint8_t length = 0;
    if (!LinkReceiveByte(length)) return 0;
    int n = length & 0xFC;
    if (n == 0) n = 256;
    for (int i = 0; i < n; ++i) {
      std::uint8_t b = 0;
      if (!LinkReceiveByte(b)) return 0;
      // Bytes beyond the caller's room are still taken off the link, but never stored.
      if (static_cast<std::size_t>(i) < buffer.size()) buffer[static_cast<std::size_t>(i)] = b;
    }
    end.ok = ok;
    // A block shorter than a full one is taken as announced, but the next request drains first:
    // a target that answers short is not one to trust to be idle.
    end.idle = n == 256;
    return ok ? n : 0;
  });
}

int DebugLink::WriteBlock(std::uint32_t address, const std::uint8_t* data, int n) {
  return Request(kDrainLimitWrite, [&](RequestEnd& end) {
    SendAcknowledge();
    bool ok = LinkSendByte(static_cast<std::uint8_t>(n & 0xFC));
    ok = LinkSendWord(address) && ok;
    for (int i = 0; i < n; ++i) {
      if (!LinkSendByte(data[i])) return 0;
    }
    end.ok = ok;
    end.idle = true;
    return ok ? n : 0;
  });
}

bool DebugLink::WriteWord(std::uint32_t address, std::uint32_t value) {
  return Request(kDrainLimitWrite, [&](RequestEnd& end) {
    SendAcknowledge();
    bool ok = LinkSendByte(jtag::kRequestWriteWord);
    ok = LinkSendWord(address) && ok;
    ok = LinkSendWord(value) && ok;
    end.ok = ok;
    // Acknowledges only, as for a block write: the link is idle after it. The one word write
    // that sets the target to work of its own, a trap command, is followed by ForgetLinkState.
    end.idle = true;
    return ok;
  });
}

bool DebugLink::ReadWord(std::uint32_t address, std::uint32_t& value) {
  std::array<std::uint8_t, 256> scratch{};
  if (ReadBlock(address, scratch) == 0) return false;
  value = static_cast<std::uint32_t>(scratch[0]) | static_cast<std::uint32_t>(scratch[1]) << 8 |
          static_cast<std::uint32_t>(scratch[2]) << 16 | static_cast<std::uint32_t>(scratch[3]) << 24;
  return true;
}

}  // namespace tevarro

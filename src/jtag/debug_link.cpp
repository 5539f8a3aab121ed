// SPDX-License-Identifier: GPL-3.0-or-later
#include "jtag/debug_link.h"

#include <array>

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
    const bool s = tap_.JtagClock(false, ((byte >> k) & 1u) != 0, true);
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

int DebugLink::ReadBlock(std::uint32_t address, std::span<std::uint8_t> buffer) {
  if (!Drain(kDrainLimitRead)) return 0;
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
  return ok ? n : 0;
}

int DebugLink::WriteBlock(std::uint32_t address, const std::uint8_t* data, int n) {
  if (!Drain(kDrainLimitWrite)) return 0;
  SendAcknowledge();
  bool ok = LinkSendByte(static_cast<std::uint8_t>(n & 0xFC));
  ok = LinkSendWord(address) && ok;
  for (int i = 0; i < n; ++i) {
    if (!LinkSendByte(data[i])) return 0;
  }
  return ok ? n : 0;
}

bool DebugLink::WriteWord(std::uint32_t address, std::uint32_t value) {
  if (!Drain(kDrainLimitWrite)) return false;
  SendAcknowledge();
  bool ok = LinkSendByte(jtag::kRequestWriteWord);
  ok = LinkSendWord(address) && ok;
  ok = LinkSendWord(value) && ok;
  return ok;
}

bool DebugLink::ReadWord(std::uint32_t address, std::uint32_t& value) {
  std::array<std::uint8_t, 256> scratch{};
  if (ReadBlock(address, scratch) == 0) return false;
  value = static_cast<std::uint32_t>(scratch[0]) | static_cast<std::uint32_t>(scratch[1]) << 8 |
          static_cast<std::uint32_t>(scratch[2]) << 16 | static_cast<std::uint32_t>(scratch[3]) << 24;
  return true;
}

}  // namespace tevarro

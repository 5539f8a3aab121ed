// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The debug link: with the link instruction loaded the target's DCU and the PC exchange small
// serial packets in Shift-DR, TDI towards the target and TDO back, one bit per clock.
//   data packet:        1, 1, eight data bits (least significant first), 0
//   acknowledge packet: 1, 0
// On top of them three requests: read block, write block, write word.
#include <cstdint>
#include <span>
#include <utility>

#include "jtag/tap_driver.h"
#include "shell/settings.h"

namespace tevarro {

class DebugLink {
 public:
  DebugLink(TapDriver& tap, const Settings& settings) : tap_(tap), settings_(settings) {}

  // Loads the link instruction and stays in Shift-DR, unless that is done already; when it loads
  // it, the link's state is unknown until a request has drained it.
  void EnterLinkMode();
  // Waits WStartBits clocks at most for a data packet (longer while the target acknowledges).
  bool LinkReceiveByte(std::uint8_t& byte);
  // Sends one data packet; true when the target acknowledged it.
  bool LinkSendByte(std::uint8_t byte);
  // The four bytes, least significant first; all are sent even after a failure.
  bool LinkSendWord(std::uint32_t word);

  // Requests. ReadBlock returns the target's block length (4..256) or 0 on failure; it stores at
  // most buffer.size() bytes, whatever length the target announces, and takes the rest off the link.
  int ReadBlock(std::uint32_t address, std::span<std::uint8_t> buffer);
  // n is 4..252, a multiple of 4; returns n, or 0 when a byte went unacknowledged.
  int WriteBlock(std::uint32_t address, const std::uint8_t* data, int n);
  bool WriteWord(std::uint32_t address, std::uint32_t value);
  // The first four bytes of a block read, least significant first.
  bool ReadWord(std::uint32_t address, std::uint32_t& value);

  TapDriver& tap() { return tap_; }
  // Whether the next request may skip its drain: the last one ended cleanly in this link mode.
  bool link_known_idle() const { return link_idle_; }
  // The target was set to work of its own (a trap command started): whatever it does on the link
  // is not ours to know, so the next request drains first.
  void ForgetLinkState() { link_idle_ = false; }

 private:
  // How a request's exchange ended: every byte acknowledged and received, and whether the link is
  // then known to be idle.
  struct RequestEnd {
    bool ok = false;
    bool idle = false;
  };
  // The frame of every request: link mode, the drain when the link's state is unknown (or always,
  // by the configuration), the exchange, one more drained attempt when an undrained one failed,
  // TCK left low. A drain that does not end fails the request unsent.
  template <typename Send>
  auto Request(int drain_limit, Send send) -> decltype(send(std::declval<RequestEnd&>()));
  // Discards what the target is still sending; false when it has not stopped after limit bytes.
  bool Drain(int limit);
  void SendAcknowledge();

  TapDriver& tap_;
  const Settings& settings_;
  bool link_idle_ = false;
};

}  // namespace tevarro

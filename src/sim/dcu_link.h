// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The DCU's end of the debug link: with the link instruction loaded and the TAP in Shift-DR it
// takes one bit from TDI and gives one on TDO per clock. It frames the PC's packets, acknowledges
// each data packet it takes, parses the requests and sends the answers, the way the processor
// does it: half duplex (a packet the PC sends while the DCU is still sending is lost), it sends
// on only while the PC acknowledges every byte, it takes a write only after the PC's
// acknowledge packet, and while it prepares an answer it acknowledges now and then to show it
// is alive.
#include <cstdint>
#include <deque>
#include <vector>

#include "sim/decoder_bus.h"
#include "sim/jtag_target_faults.h"

namespace tevarro::sim {

class DcuLink {
 public:
  DcuLink(DecoderBus& bus, JtagTargetFaults& faults, JtagTargetStats& stats)
      : bus_(bus), faults_(faults), stats_(stats) {}

  // The TAP left the link (a reset, another instruction): it starts over, idle.
  void Reset();
  // One rising edge of TCK in Shift-DR: takes TDI; returns what the DCU drives on TDO until the
  // next edge.
  bool Clock(bool tdi);

 private:
  void Receive(bool tdi);
  void OnPcAcknowledge();
  void OnPcByte(std::uint8_t byte);
  void AbandonRequest();
  void Answer(std::vector<std::uint8_t> bytes, std::uint32_t address);
  bool Transmit();
  bool Sending() const { return tx_index_ < tx_bytes_.size(); }

  DecoderBus& bus_;
  JtagTargetFaults& faults_;
  JtagTargetStats& stats_;
  std::uint64_t now_ = 0;  // link clocks so far

  // Receiver: 0 idle, 1 a first 1 seen, 2..9 the data bits, 10 the stop bit.
  int rx_phase_ = 0;
  std::uint8_t rx_byte_ = 0;
  bool rx_taken_ = false;   // the packet in progress is taken (and acknowledged)
  bool rx_refused_ = false;  // the packet in progress belongs to a refused write
  int rx_idle_ = 0;
  // Requests.
  std::vector<std::uint8_t> request_;
  std::size_t request_length_ = 0;  // bytes the current request needs in all, 0 before its first
  int refuse_left_ = 0;             // bytes of a refused write still to let by
  bool write_armed_ = false;        // the PC's acknowledge packet came since the last request or answer

  // Transmitter.
  std::deque<std::uint64_t> acks_due_;  // when the acknowledges of the PC's packets go out
  bool ack_tail_ = false;               // the 0 that closes an acknowledge is next
  std::vector<std::uint8_t> tx_bytes_;
  std::size_t tx_index_ = 0;
  int tx_bit_ = 0;
  bool tx_filler_ = false;  // the never-ending stream of sending_at_drain
  bool pc_acked_ = false;   // the PC acknowledged the byte being sent
  int prepare_left_ = 0;
  int prepare_clock_ = 0;
  std::size_t pause_at_ = 0;
  int pause_left_ = 0;
};

}  // namespace tevarro::sim

// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/dcu_link.h"

#include <span>

#include "sim/sti55xx.h"

namespace tevarro::sim {

namespace {

constexpr std::uint8_t kFiller = 0x5A;
// Inside a request the PC's bytes follow each other closely, the longest gap being its wait for
// a late acknowledge (64 clocks) and the clocks around it. A longer silence means it gave the
// request up, and the parser starts again.
constexpr int kRequestIdleLimit = 96;
// While an answer is being prepared the DCU acknowledges this often, so that a PC waiting for the
// answer's first packet knows it is alive.
constexpr int kKeepAliveEvery = 32;

}  // namespace

void DcuLink::Reset() {
  rx_phase_ = 0;
  rx_idle_ = 0;
  rx_taken_ = false;
  rx_refused_ = false;
  request_.clear();
  request_length_ = 0;
  refuse_left_ = 0;
  write_armed_ = false;
  acks_due_.clear();
  ack_tail_ = false;
  tx_bytes_.clear();
  tx_index_ = 0;
  tx_bit_ = 0;
  tx_filler_ = false;
  prepare_left_ = 0;
  pause_left_ = 0;
}

bool DcuLink::Clock(bool tdi) {
  ++now_;
  Receive(tdi);
  return Transmit();
}

void DcuLink::AbandonRequest() {
  request_.clear();
  request_length_ = 0;
  refuse_left_ = 0;
}

void DcuLink::Receive(bool tdi) {
  switch (rx_phase_) {
    case 0:
      if (tdi) {
        rx_phase_ = 1;
        rx_idle_ = 0;
      } else if (++rx_idle_ > kRequestIdleLimit && (!request_.empty() || refuse_left_ > 0)) {
        AbandonRequest();
      }
      return;
    case 1:
      if (!tdi) {  // 1, 0: the PC's acknowledge packet
        rx_phase_ = 0;
        OnPcAcknowledge();
        return;
      }
      // 1, 1: a data packet. Whether it is taken is known now, and so is its acknowledge.
      rx_phase_ = 2;
      rx_byte_ = 0;
      rx_refused_ = refuse_left_ > 0;
      rx_taken_ = !rx_refused_;
      if (Sending()) {
        rx_taken_ = false;
        ++stats_.ignored_packets;
      } else if (rx_taken_ && faults_.dropped_acknowledges > 0) {
        --faults_.dropped_acknowledges;
        rx_taken_ = false;
      }
      // Usually the acknowledge's 1 goes out with the packet's second data bit.
      if (rx_taken_) acks_due_.push_back(now_ + 1 + static_cast<std::uint64_t>(faults_.late_acknowledge));
      return;
    case 10:  // the stop bit
      rx_phase_ = 0;
      rx_idle_ = 0;
      if (rx_refused_) {
        --refuse_left_;
      } else if (rx_taken_) {
        ++stats_.link_bytes_in;
        OnPcByte(rx_byte_);
      }
      return;
    default:
      if (tdi) rx_byte_ = static_cast<std::uint8_t>(rx_byte_ | (1u << (rx_phase_ - 2)));
      ++rx_phase_;
      return;
  }
}

void DcuLink::OnPcAcknowledge() {
  if (Sending()) {
    pc_acked_ = true;
    return;
  }
  // The acknowledge that announces a write; in the middle of a request it means the PC gave that
  // request up and starts another.
  if (!request_.empty() || refuse_left_ > 0) AbandonRequest();
  write_armed_ = true;
}

void DcuLink::OnPcByte(std::uint8_t byte) {
  if (request_.empty()) {
    if (byte == sti55xx::kRequestReadBlock) {
      request_length_ = 5;
    } else if (byte != 0 && (byte & 3u) == 0) {
      if (!write_armed_) {
        // Not announced: the DCU lets the whole write go by without acknowledging any of it.
        ++stats_.refused_writes;
        refuse_left_ = 4 + byte;
        return;
      }
      request_length_ = 5 + std::size_t{byte};
    } else {
      return;  // no request begins so
    }
    write_armed_ = false;
  }
  request_.push_back(byte);
  if (request_.size() < request_length_) return;
  const std::uint32_t address = static_cast<std::uint32_t>(request_[1]) | static_cast<std::uint32_t>(request_[2]) << 8 |
                                static_cast<std::uint32_t>(request_[3]) << 16 |
                                static_cast<std::uint32_t>(request_[4]) << 24;
  if (request_[0] == sti55xx::kRequestReadBlock) {
    if (auto answer = bus_.ReadBlock(address)) Answer(std::move(*answer), address);
  } else {
    bus_.Write(address, std::span<const std::uint8_t>(request_).subspan(5));
  }
  request_.clear();
  request_length_ = 0;
}

void DcuLink::Answer(std::vector<std::uint8_t> bytes, std::uint32_t address) {
  tx_bytes_ = std::move(bytes);
  tx_index_ = 0;
  tx_bit_ = 0;
  tx_filler_ = false;
  pc_acked_ = false;
  prepare_left_ = faults_.read_preparation;
  prepare_clock_ = 0;
  pause_left_ = 0;
  if (faults_.keeps_sending > 0 && bus_.InFlash(address) && tx_bytes_.size() > 2) {
    pause_at_ = tx_bytes_.size() / 2;
    pause_left_ = faults_.keeps_sending;
    faults_.keeps_sending = 0;
  }
  write_armed_ = false;
}

bool DcuLink::Transmit() {
  if (ack_tail_) {
    ack_tail_ = false;
    return false;
  }
  if (tx_bit_ == 0 && !acks_due_.empty() && acks_due_.front() <= now_) {
    acks_due_.pop_front();
    ack_tail_ = true;
    return true;
  }
  if (!Sending()) {
    if (!faults_.sending_at_drain) return false;
    tx_bytes_.assign(1, kFiller);
    tx_index_ = 0;
    tx_bit_ = 0;
    tx_filler_ = true;
    prepare_left_ = 0;
    pause_left_ = 0;
  }
  // The request's last byte is acknowledged before its answer begins.
  if (!acks_due_.empty()) return false;
  if (prepare_left_ > 0) {
    --prepare_left_;
    if (++prepare_clock_ % kKeepAliveEvery == 0) {
      ack_tail_ = true;
      return true;
    }
    return false;
  }
  if (tx_bit_ == 0) {
    // A byte the PC did not acknowledge is the last one sent: the PC is taken to have gone.
    if (tx_index_ > 0 && !pc_acked_ && !tx_filler_) {
      ++stats_.unacknowledged_sends;
      tx_bytes_.clear();
      tx_index_ = 0;
      return false;
    }
    if (pause_left_ > 0 && tx_index_ == pause_at_) {
      --pause_left_;
      return false;
    }
    pc_acked_ = false;
  }
  bool bit = false;
  if (tx_bit_ < 2) {
    bit = true;
  } else if (tx_bit_ < 10) {
    bit = ((tx_bytes_[tx_index_] >> (tx_bit_ - 2)) & 1u) != 0;
  }
  if (++tx_bit_ == sti55xx::kDataPacketBits) {
    tx_bit_ = 0;
    ++tx_index_;
    ++stats_.link_bytes_out;
  }
  return bit;
}

}  // namespace tevarro::sim

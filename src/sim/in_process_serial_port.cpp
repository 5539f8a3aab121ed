// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/in_process_serial_port.h"

namespace tevarro::sim {

// Queues what the program writes and answers it when the host calls Pump, on the caller's own
// thread. Write appends to written_, and answered_ marks the next entry to feed to the monitor.
// Replies go to the handler through Deliver, which drops them when none is set.
bool InProcessSerialPort::Open(const SerialParameters& parameters, OpenError&) {
  parameters_ = parameters;
  open_ = true;
  return true;
}

bool InProcessSerialPort::Configure(const SerialParameters& parameters, Message&) {
  parameters_ = parameters;
  return true;
}

bool InProcessSerialPort::Write(std::string_view bytes, Message& error) {
  if (!open_) {
    error = Message(OwnText::SerialPortNotOpen);
    return false;
  }
  written_.emplace_back(bytes);
  return true;
}

std::vector<SerialPortInfo> InProcessSerialPort::AvailablePorts() const {
  return {{"sim", "Simulated decoder (in process)"}};
}

int InProcessSerialPort::Pump(int max_replies) {
  int delivered = 0;
  while (answered_ < written_.size() && delivered < max_replies) {
    std::vector<std::string> replies;
    int chunks = 1;
    {
      std::lock_guard guard(lock_);
      // Advancing answered_ before delivery keeps a handler that pumps again from inside Deliver
      // from feeding this command twice.
      replies = monitor_.Feed(written_[answered_++]);
      chunks = monitor_.faults.split_chunks;
    }
    // Delivered outside the lock: the program's handler writes the next command from here.
    for (const auto& reply : replies) {
      for (const auto& piece : ReplyPieces(reply, chunks)) Deliver(piece);
      ++delivered;
    }
  }
  return delivered;
}

void InProcessSerialPort::Deliver(std::string_view chunk) {
  if (handler_) handler_(chunk);
}

}  // namespace tevarro::sim

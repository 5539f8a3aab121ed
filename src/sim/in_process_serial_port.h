// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated decoder's serial side in the program's own process: a serial-port backend beside
// the pseudo-terminal one, with no thread and no clock. What the program writes waits until the
// host pumps; each pump step frames one command with the service monitor and delivers its reply
// (in the pieces the faults ask for). A run therefore depends only on the commands, the memories
// and the order of the steps, which is what tests and scripted hosts want.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "serial/serial_port.h"
#include "sim/service_monitor.h"

namespace tevarro::sim {

class InProcessSerialPort final : public SerialPort {
 public:
  // monitor is used only while holding lock, the lock its owner and any other side share.
  InProcessSerialPort(ServiceMonitor& monitor, std::mutex& lock) : monitor_(monitor), lock_(lock) {}

  // Any name opens: there is one decoder behind this port.
  bool Open(const SerialParameters& parameters, OpenError& error) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  bool Configure(const SerialParameters& parameters, Message& error) override;
  bool Write(std::string_view bytes, Message& error) override;
  void SetReceiveHandler(std::function<void(std::string_view)> handler) override { handler_ = std::move(handler); }
  std::vector<SerialPortInfo> AvailablePorts() const override;

  // Answers the commands written and not answered yet, one at a time, delivering each reply to
  // the receive handler; commands written meanwhile (the next row) are answered in the same call.
  // Stops after max_replies replies; returns how many were delivered.
  int Pump(int max_replies = 1 << 30);
  // Commands written and not yet framed by the monitor.
  bool HasUnanswered() const { return answered_ < written_.size(); }
  // Bytes on the line that the monitor did not send (noise, a hand-made reply): delivered now.
  void Deliver(std::string_view chunk);

  // Everything the program wrote, one entry per write, in order.
  const std::vector<std::string>& written() const { return written_; }
  const SerialParameters& parameters() const { return parameters_; }

 private:
  ServiceMonitor& monitor_;
  std::mutex& lock_;
  bool open_ = false;
  SerialParameters parameters_;
  std::vector<std::string> written_;
  std::size_t answered_ = 0;
  std::function<void(std::string_view)> handler_;
};

}  // namespace tevarro::sim

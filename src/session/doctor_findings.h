// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each check of the bench doctor makes of what its operation saw: a verdict and one sentence
// that says what was seen and what to do. Plain functions of the results, so each diagnosis can
// be shown against the result that leads to it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jtag/jtag_checks.h"
#include "parallel/data_read_back.h"
#include "serial/serial_port_check.h"
#include "shell/message.h"
#include "shell/serial_parameters.h"

namespace tevarro {

enum class DoctorCheck : std::uint8_t { SerialPort, SerialMonitor, ParallelPort, JtagIdcode, JtagChain, JtagLink };
inline constexpr std::size_t kDoctorCheckCount = 6;
inline constexpr DoctorCheck kDoctorChecks[kDoctorCheckCount] = {
    DoctorCheck::SerialPort, DoctorCheck::SerialMonitor, DoctorCheck::ParallelPort,
    DoctorCheck::JtagIdcode, DoctorCheck::JtagChain,     DoctorCheck::JtagLink};

// Pending and Running only while the doctor works; a finished check is one of the other four.
enum class CheckVerdict : std::uint8_t { Pending, Running, Ok, Warn, Fail, Skipped };

struct CheckRow {
  DoctorCheck check = DoctorCheck::SerialPort;
  CheckVerdict verdict = CheckVerdict::Pending;
  Message text;
};

// The names scripts see: "serial.port" ..., and "ok", "warn", "fail", "skipped".
std::string_view CheckName(DoctorCheck check);
std::string_view VerdictName(CheckVerdict verdict);
// What the window shows for them.
Message CheckLabel(DoctorCheck check);
Message VerdictWord(CheckVerdict verdict);

// "7O1 XON/XOFF": the frame and the flow control, as technicians write them.
std::string FrameText(const SerialParameters& parameters);

CheckRow SerialPortFindings(const SerialPortCheckResult& result, const SerialParameters& parameters);

// What came back to the service monitor's row read.
struct MonitorAnswer {
  std::string command;               // as sent
  std::optional<std::string> reply;  // a whole line, carriage return included
  std::string partial;               // bytes that came without a carriage return
  std::optional<Message> not_sent;   // why the command did not go out
  int timeout_s = 15;
};
CheckRow MonitorFindings(const MonitorAnswer& answer, const SerialParameters& parameters);

// base: ParallelBase; backend: what serves the port.
CheckRow ParallelFindings(const DataReadBackResult& result, std::uint16_t base, const Message& backend);

// duracion_tck: the setting now, for the advice to raise it.
CheckRow IdcodeFindings(const IdcodeSampleResult& result, std::int64_t duracion_tck);
CheckRow ChainFindings(const ChainCountResult& result, int max_devices);
CheckRow LinkFindings(const LinkProbeResult& result, std::int32_t wstart_bits, std::int64_t duracion_tck);

}  // namespace tevarro

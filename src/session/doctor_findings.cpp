// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/doctor_findings.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "jtag/jtag_signals.h"
#include "shell/hex_text.h"
#include "shell/log_view.h"

namespace tevarro {

namespace {

// Turns what each bench check's operation returned into one row with a verdict and a message,
// keeping nothing between calls. The findings functions test causes in a deliberate order and
// return at the first match, so the return at the end of each covers whatever the earlier tests
// did not claim. A JTAG or parallel result that shows the operation did not run borrows the first
// message the operation left. The remaining functions map the check and verdict values to script
// names and window texts, and write the serial frame as a short text.
CheckRow Row(DoctorCheck check, CheckVerdict verdict, Message text) { return {check, verdict, std::move(text)}; }

// The first reason a result gave, for a check that could not start.
Message FirstReason(const Result& r) {
  // An empty message stands in when the result carries none, because front() on an empty list is
  // undefined.
  return r.messages.empty() ? Message() : r.messages.front().text;
}

std::string Hex8(std::uint32_t v) { return IntToHex(v, 8); }

struct Processor {
  std::uint32_t idcode;
  std::string_view name;
};
// Both the exact match and the search for shifted codes in IdcodeFindings walk this table, so an
// entry added here takes part in both.
constexpr Processor kProcessors[] = {{jtag::kIdcodeSti5510, "STi5510"}, {jtag::kIdcodeSti5512, "STi5512"}};

// The pointer leads into the static table, so it stays valid and is not the caller's to free; null
// means the code is not listed.
const Processor* Known(std::uint32_t code) {
  for (const Processor& p : kProcessors)
    if (p.idcode == code) return &p;
  return nullptr;
}

// IEEE 1149.1: an identification code ends in a 1, and 0x7F is no manufacturer's number (it
// marks a longer one the register has no room for).
constexpr bool IdcodeShaped(std::uint32_t code) { return (code & 1u) != 0 && ((code >> 1) & 0x7FFu) != 0x7Fu; }

// A row read's good reply: four characters, then the row's 32 hexadecimal digits.
bool RowReplyShaped(const std::string& line) {
  // The length test has to come first, since the range up to begin() + 36 would otherwise run past
  // a short line. Text after the 36th character is not looked at, so a closing carriage return
  // does no harm. The cast keeps isxdigit defined for bytes above 0x7F, which line noise can
  // produce.
  return line.size() >= 36 && line.compare(0, 4, "$?C0") != 0 &&
         std::all_of(line.begin() + 4, line.begin() + 36,
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Devices in bypass between the processor and TDO each put a 0 in front of its code.
constexpr int kLongestShift = 3;

}  // namespace

std::string_view CheckName(DoctorCheck check) {
  // With no default label, a compiler that warns about unhandled enumerators can point here when a
  // check is added. The empty name after the switch is left for values outside the enumeration.
  switch (check) {
    case DoctorCheck::SerialPort: return "serial.port";
    case DoctorCheck::SerialMonitor: return "serial.monitor";
    case DoctorCheck::ParallelPort: return "parallel.port";
    case DoctorCheck::JtagIdcode: return "jtag.idcode";
    case DoctorCheck::JtagChain: return "jtag.chain";
    case DoctorCheck::JtagLink: return "jtag.link";
  }
  return "";
}

std::string_view VerdictName(CheckVerdict verdict) {
  switch (verdict) {
    case CheckVerdict::Ok: return "ok";
    case CheckVerdict::Warn: return "warn";
    case CheckVerdict::Fail: return "fail";
    case CheckVerdict::Skipped: return "skipped";
    case CheckVerdict::Running: return "running";
    case CheckVerdict::Pending: return "pending";
  }
  return "";
}

Message CheckLabel(DoctorCheck check) {
  switch (check) {
    case DoctorCheck::SerialPort: return OwnText::DoctorCheckSerialPort;
    case DoctorCheck::SerialMonitor: return OwnText::DoctorCheckSerialMonitor;
    case DoctorCheck::ParallelPort: return OwnText::DoctorCheckParallelPort;
    case DoctorCheck::JtagIdcode: return OwnText::DoctorCheckJtagIdcode;
    case DoctorCheck::JtagChain: return OwnText::DoctorCheckJtagChain;
    case DoctorCheck::JtagLink: return OwnText::DoctorCheckJtagLink;
  }
  return {};
}

Message VerdictWord(CheckVerdict verdict) {
  switch (verdict) {
    case CheckVerdict::Ok: return OwnText::DoctorVerdictOk;
    case CheckVerdict::Warn: return OwnText::DoctorVerdictWarn;
    case CheckVerdict::Fail: return OwnText::DoctorVerdictFail;
    case CheckVerdict::Skipped: return OwnText::DoctorVerdictSkipped;
    case CheckVerdict::Running: return OwnText::DoctorVerdictRunning;
    case CheckVerdict::Pending: return OwnText::DoctorVerdictPending;
  }
  return {};
}

std::string FrameText(const SerialParameters& p) {
  // Indexed by the numeric value of the parity setting, so the letters must stay in the
  // enumeration's order. Value 1 picks 'O', which with 7 data bits and 1 stop bit makes "7O1".
  static constexpr char kParity[] = {'N', 'E', 'O', 'M', 'S'};
  std::string text = std::to_string(p.data_bits) + kParity[static_cast<int>(p.parity)] + std::to_string(p.stop_bits);
  if (p.flow == FlowControl::Software) text += " XON/XOFF";
  if (p.flow == FlowControl::Hardware) text += " RTS/CTS";
  return text;
}

CheckRow SerialPortFindings(const SerialPortCheckResult& r, const SerialParameters& p) {
  constexpr DoctorCheck kCheck = DoctorCheck::SerialPort;
  const std::string& device = p.port_name;
  std::string holders;
  // The separator goes before each name but the first: two holders "a" and "b" become "a, b", and
  // no holders leave the text empty, which HeldByAnother tests below.
  for (const std::string& h : r.facts.holders) holders += (holders.empty() ? "" : ", ") + h;
  const std::string baud = std::to_string(p.baud);
  // The group reported by the failed open wins; the one found beforehand in the device's facts
  // fills in when the open named none.
  const std::string group = r.open_error.group.empty() ? r.facts.group : r.open_error.group;
  switch (r.finding) {
    case SerialPortFinding::Open:
      return Row(kCheck, CheckVerdict::Ok, Message(OwnText::DoctorSerialOpen, {device, baud, FrameText(p)}));
    case SerialPortFinding::OpenButShared:
      return Row(kCheck, CheckVerdict::Warn, Message(OwnText::DoctorSerialShared, {device, baud, FrameText(p), holders}));
    case SerialPortFinding::NoPortChosen: return Row(kCheck, CheckVerdict::Fail, OwnText::DoctorNoPortChosen);
    case SerialPortFinding::NotFound: return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorPortNotFound, {device}));
    case SerialPortFinding::NotASerialPort:
      return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorPortNotSerial, {device}));
    case SerialPortFinding::GroupNotInThisLogin:
      return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorPortNextLogin, {device, group}));
    case SerialPortFinding::NoPermission:
      return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorPortPermission, {device, group}));
    case SerialPortFinding::RootOnly: return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorPortRootOnly, {device}));
    case SerialPortFinding::HeldByAnother:
      // The port can be known to be held without a holder having been identified, and that needs a
      // sentence with no list in it.
      if (holders.empty()) return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorPortHeldUnseen, {device}));
      return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorPortHeld, {device, holders}));
    case SerialPortFinding::OpenFailed: break;
  }
  // Reached for OpenFailed. The question mark keeps the sentence whole when the system gave no
  // text for the error.
  const std::string why = r.open_error.system_text.empty() ? "?" : r.open_error.system_text;
  return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorPortOpenFailed, {device, baud, FrameText(p), why}));
}

CheckRow MonitorFindings(const MonitorAnswer& a, const SerialParameters& p) {
  constexpr DoctorCheck kCheck = DoctorCheck::SerialMonitor;
  const std::string baud = std::to_string(p.baud);
  // Tested before the reply, because silence means nothing about the decoder if the command never
  // went out.
  if (a.not_sent) return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorMonitorNotSent, {*a.not_sent}));
  if (a.reply) {
    const std::string& line = *a.reply;
    // A refusal is still a readable answer over the line, hence a warning and not a failure. It
    // must be recognised before the bytes are treated as garbage further down.
    if (line.compare(0, 4, "$?C0") == 0) return Row(kCheck, CheckVerdict::Warn, OwnText::DoctorMonitorRefused);
    if (RowReplyShaped(line)) return Row(kCheck, CheckVerdict::Ok, Message(OwnText::DoctorMonitorOk, {a.command}));
  }
  // From here the bytes are either a whole line of the wrong shape or what arrived without a
  // carriage return.
  const std::string bytes = a.reply ? *a.reply : a.partial;
  // A full row that lacks just its carriage return gets its own diagnosis: 36 good characters with
  // no line end are reported here with the count 36, not as garbage.
  if (!a.reply && RowReplyShaped(bytes)) {
    return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorMonitorNoLineEnd, {std::to_string(bytes.size())}));
  }
  if (bytes.empty()) {
    return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorMonitorSilent, {std::to_string(a.timeout_s), baud}));
  }
  // Limits the hexadecimal sample, not the count: of 20 bytes the message shows the first 8 and "
  // ...", and still says 20.
  constexpr std::size_t kShown = 8;
  std::string shown = HexBytesText(std::string_view(bytes).substr(0, kShown));
  if (bytes.size() > kShown) shown += " ...";
  return Row(kCheck, CheckVerdict::Fail,
             Message(OwnText::DoctorMonitorGarbage, {std::to_string(bytes.size()), shown, baud, FrameText(p)}));
}

CheckRow ParallelFindings(const DataReadBackResult& r, std::uint16_t base, const Message& backend) {
  constexpr DoctorCheck kCheck = DoctorCheck::ParallelPort;
  const std::string at = IntToHex(base, 4);
  switch (r.finding) {
    case ReadBackFinding::EveryPatternBack: return Row(kCheck, CheckVerdict::Ok, Message(OwnText::DoctorLptOk, {at, backend}));
    case ReadBackFinding::Constant:
      // The first sample's value represents them all, so this finding requires at least one sample
      // in the result.
      return Row(kCheck, CheckVerdict::Fail,
                 Message(OwnText::DoctorLptConstant, {at, backend, IntToHex(r.samples.front().read, 2)}));
    case ReadBackFinding::WrongBits:
      return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorLptWrongBits, {at, backend, IntToHex(r.wrong_bits, 2)}));
    case ReadBackFinding::NotOpened: break;
  }
  if (r.refusal.empty()) return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorNotRun, {FirstReason(r)}));
  // The backend's refusal names the port and says what to do already.
  return Row(kCheck, CheckVerdict::Fail, r.refusal);
}

CheckRow IdcodeFindings(const IdcodeSampleResult& r, std::int64_t duracion_tck) {
  constexpr DoctorCheck kCheck = DoctorCheck::JtagIdcode;
  // Guards the front() below as well: with no codes read there is nothing to diagnose.
  if (r.codes.empty()) return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorNotRun, {FirstReason(r)}));
  const std::string reads = std::to_string(r.codes.size());
  // The set gives the number of different codes but sorts them, so the list for the message is
  // built from r.codes again.
  const std::set<std::uint32_t> distinct(r.codes.begin(), r.codes.end());
  if (distinct.size() > 1) {
    // The first few, in the order they came.
    std::string some;
    std::set<std::uint32_t> listed;
    for (std::uint32_t c : r.codes) {
      // For reads A, B, A, C, D the list stops at "A, B, C"; four distinct codes against three
      // listed then add ", ...".
      if (listed.size() == 3) break;
      if (!listed.insert(c).second) continue;
      some += (some.empty() ? "" : ", ") + Hex8(c);
    }
    if (distinct.size() > listed.size()) some += ", ...";
    return Row(kCheck, CheckVerdict::Fail,
               Message(OwnText::DoctorIdcodeUnstable,
                       {std::to_string(distinct.size()), reads, some, std::to_string(duracion_tck)}));
  }
  const std::uint32_t code = r.codes.front();
  // All ones would pass IdcodeShaped, as its last bit is 1 and its manufacturer field is 0x7FF,
  // not 0x7F. Without this earlier test a line stuck high would be reported as an unknown
  // processor.
  if (code == 0xFFFFFFFFu) return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorTdoStuckHigh, {reads}));
  if (code == 0) return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorTdoStuckLow, {reads}));
  if (const Processor* p = Known(code)) {
    return Row(kCheck, CheckVerdict::Ok, Message(OwnText::DoctorIdcodeOk, {reads, Hex8(code), std::string(p->name)}));
  }
  // Runs before the shape test because a valid code moved left ends in 0 and would be called
  // malformed.
  for (int k = 1; k <= kLongestShift; ++k) {
    for (const Processor& p : kProcessors) {
      // Widening first and then cutting to 32 bits drops the top bits, as a 32-bit read does. A
      // code of 0x80000003 behind one bypassed device would read 0x00000006.
      if (code == static_cast<std::uint32_t>(std::uint64_t{p.idcode} << k)) {
        return Row(kCheck, CheckVerdict::Warn,
                   Message(OwnText::DoctorIdcodeShifted, {Hex8(code), std::string(p.name), std::to_string(k)}));
      }
    }
  }
  // Nothing of the JTAG page works on a processor it does not know.
  if (IdcodeShaped(code)) {
    // The fields are manufacturer in bits 1 to 11, part in 12 to 27 and version in 28 to 31. For
    // 0x1234A041 they come out as 020, 234A and 1.
    return Row(kCheck, CheckVerdict::Fail,
               Message(OwnText::DoctorIdcodeUnknown, {Hex8(code), IntToHex((code >> 1) & 0x7FF, 3),
                                                      IntToHex((code >> 12) & 0xFFFF, 4), IntToHex(code >> 28, 1)}));
  }
  return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorIdcodeMalformed, {Hex8(code)}));
}

CheckRow ChainFindings(const ChainCountResult& r, int max_devices) {
  constexpr DoctorCheck kCheck = DoctorCheck::JtagChain;
  switch (r.finding) {
    case ChainFinding::Counted:
      // A count can succeed and the check still fail: one device is the sole good answer, and none
      // or several each get their own message.
      if (r.devices == 1) return Row(kCheck, CheckVerdict::Ok, OwnText::DoctorChainOne);
      if (r.devices == 0) return Row(kCheck, CheckVerdict::Fail, OwnText::DoctorChainNone);
      return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorChainMany, {std::to_string(r.devices)}));
    case ChainFinding::TdoHigh: return Row(kCheck, CheckVerdict::Fail, OwnText::DoctorChainTdoHigh);
    case ChainFinding::MarkerLost:
      // The message carries the limit plus one, so a limit of 8 puts 9 in the sentence.
      return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorChainLost, {std::to_string(max_devices + 1)}));
    case ChainFinding::NotOpened: break;
  }
  return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorNotRun, {FirstReason(r)}));
}

CheckRow LinkFindings(const LinkProbeResult& r, std::int32_t wstart_bits, std::int64_t duracion_tck) {
  constexpr DoctorCheck kCheck = DoctorCheck::JtagLink;
  // Tests that a status arrived, not its value, so a status of 0 is also Ok.
  if (r.status) return Row(kCheck, CheckVerdict::Ok, Message(OwnText::DoctorLinkOk, {Hex8(*r.status)}));
  // No status but a message means the probe gave a reason; neither one means the link stayed
  // silent, which leads to the advice with the two settings.
  if (!r.messages.empty()) return Row(kCheck, CheckVerdict::Fail, Message(OwnText::DoctorNotRun, {FirstReason(r)}));
  return Row(kCheck, CheckVerdict::Fail,
             Message(OwnText::DoctorLinkSilent, {std::to_string(wstart_bits), std::to_string(duracion_tck)}));
}

}  // namespace tevarro

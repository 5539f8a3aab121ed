// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/serial_port_check.h"

namespace tevarro {

namespace {

// Finds out whether the chosen serial device can be used and returns one finding with the facts
// behind it. CheckSerialPort first judges what the probe reports and opens the port only when
// nothing speaks against it; a failed open is then mapped to the same findings. Permission trouble
// from either step goes through PermissionFinding, where group root, by name or as 0, means no
// group to join.
bool RootsOnly(const std::string& group) { return group == "root" || group == "0"; }

SerialPortFinding PermissionFinding(const SerialDeviceFacts& facts, const std::string& group) {
  if (facts.member_of_group && !facts.group_in_this_login) return SerialPortFinding::GroupNotInThisLogin;
  return RootsOnly(group) ? SerialPortFinding::RootOnly : SerialPortFinding::NoPermission;
}

}  // namespace

SerialPortCheckResult CheckSerialPort(const SerialPortCheckRequest& request, SerialDeviceProbe& probe, SerialPort* port,
                                      OperationContext&) {
  SerialPortCheckResult r;
  r.total = 1;
  const std::string& device = request.parameters.port_name;
  auto end = [&r](SerialPortFinding finding) {
    r.finding = finding;
    const bool working = finding == SerialPortFinding::Open || finding == SerialPortFinding::OpenButShared;
    r.outcome = working ? Outcome::Done : Outcome::Failed;
    r.done = working ? 1 : 0;
    return r;
  };
  if (device.empty() || port == nullptr) return end(SerialPortFinding::NoPortChosen);
  r.facts = probe.Inspect(device);
  const SerialDeviceFacts& f = r.facts;
  if (!f.exists) return end(SerialPortFinding::NotFound);
  if (!f.character_device) return end(SerialPortFinding::NotASerialPort);
  // Tested before may_open and the holders, so a port this program has open counts as working, and
  // other holders only turn Open into OpenButShared.
  if (port->IsOpen()) return end(f.holders.empty() ? SerialPortFinding::Open : SerialPortFinding::OpenButShared);
  if (!f.may_open) return end(PermissionFinding(f, f.group));
  // Opening would set its line settings under the other program's feet.
  if (!f.holders.empty()) return end(SerialPortFinding::HeldByAnother);
  if (port->Open(request.parameters, r.open_error)) {
    r.opened = true;
    return end(SerialPortFinding::Open);
  }
  if (r.open_error.device.empty()) r.open_error.device = device;
  switch (r.open_error.reason) {
    case OpenFailure::NotFound: return end(SerialPortFinding::NotFound);
    case OpenFailure::NotASerialPort: return end(SerialPortFinding::NotASerialPort);
    case OpenFailure::Permission:
      // The group named by the failed open wins; the probe's group fills in when the open named
      // none.
      return end(PermissionFinding(f, r.open_error.group.empty() ? f.group : r.open_error.group));
    case OpenFailure::InUse: return end(SerialPortFinding::HeldByAnother);
    case OpenFailure::None:
    case OpenFailure::Other: break;
  }
  return end(SerialPortFinding::OpenFailed);
}

}  // namespace tevarro

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What `tevarro-cli ports` shows: the serial devices and parallel ports of this machine, and
// whether this user may open each, with what is missing when not (a group, a capability).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tevarro {

struct DeviceAccess {
  bool allowed = false;
  std::string needed;  // when not allowed: the group that owns the device, or the capability
};

struct SerialDeviceRow {
  std::string path;
  std::string by_id;  // empty when the device has none
  std::string description;
  DeviceAccess access;
};

struct ParallelPortRow {
  std::string device;  // empty for direct register access
  std::optional<std::uint16_t> base;
  std::string backend;  // as --lpt takes it: "ppdev:/dev/parport0", "direct:378"
  DeviceAccess access;
};

// Read and write access to a device file for this process; the owning group when refused.
DeviceAccess DeviceFileAccess(const std::string& path);

// The /dev/serial/by-id name whose link resolves to device; empty when none does. by_id_dir is
// "/dev/serial/by-id" on a real system.
std::string SerialByIdName(const std::string& device, const std::string& by_id_dir);

// The serial devices the system lists, with their by-id names and access.
std::vector<SerialDeviceRow> ListSerialDevices();

// The ppdev devices found under proc_root/sys/dev/parport (their /dev/parportN under dev_root),
// then, where the processor has I/O ports, direct register access at each of their bases, or at
// fallback_base when there is no ppdev device.
std::vector<ParallelPortRow> ListParallelPorts(const std::string& proc_root, const std::string& dev_root,
                                               std::uint16_t fallback_base);

}  // namespace tevarro

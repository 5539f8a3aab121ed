// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/port_listing.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/direct_port_io.h"
#include "platform/qt_serial_port.h"
#include "shell/hex_text.h"

namespace tevarro {

namespace {

// Reports the serial and parallel ports found here and what the user lacks to open them.
// DeviceFileAccess tests a device node and, through GroupOf, names its group when access is
// refused. ListParallelPorts first makes a row for each parport entry, collecting the bases it can
// read, then adds a direct row per base if I/O port calls exist, with HasRawIoCapability deciding
// the access. Directory errors end a scan quietly, so a missing folder gives no entries rather
// than an exception.
std::string GroupOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "-";
  if (const group* g = ::getgrgid(st.st_gid)) return g->gr_name;
  return std::to_string(st.st_gid);
}

// Whether the effective capability set holds CAP_SYS_RAWIO (bit 17), which ioperm needs.
bool HasRawIoCapability() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("CapEff:", 0) != 0) continue;
    // "CapEff:" is 7 characters long; the extraction skips the white space after it.
    std::istringstream hex(line.substr(7));
    unsigned long long caps = 0;
    hex >> std::hex >> caps;
    // A mask of 0x20000 shifted by 17 leaves 1, while 0x1FFFF leaves 0.
    return (caps >> 17) & 1U;
  }
  // Reached when the status file cannot be read or has no CapEff line.
  return ::geteuid() == 0;
}

}  // namespace

DeviceAccess DeviceFileAccess(const std::string& path) {
  if (::access(path.c_str(), R_OK | W_OK) == 0) return {true, {}};
  // errno is tested before GroupOf runs, since its stat call may overwrite it.
  return {false, errno == ENOENT ? std::string("-") : GroupOf(path)};
}

std::string SerialByIdName(const std::string& device, const std::string& by_id_dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(device, ec);
  if (ec) return {};
  std::vector<std::string> names;
  for (fs::directory_iterator it(by_id_dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code link_ec;
    // link_ec is kept apart from ec so that one dangling link is passed over instead of ending the
    // loop.
    if (fs::canonical(it->path(), link_ec) == target && !link_ec) names.push_back(it->path().string());
  }
  // One adapter may carry several names (one per interface); the same one every time.
  std::sort(names.begin(), names.end());
  return names.empty() ? std::string() : names.front();
}

std::vector<SerialDeviceRow> ListSerialDevices() {
  std::vector<SerialDeviceRow> rows;
  for (const SerialPortInfo& port : ListSerialPorts()) {
    rows.push_back({port.name, port.by_id, port.description, DeviceFileAccess(port.name)});
  }
  return rows;
}

std::vector<ParallelPortRow> ListParallelPorts(const std::string& proc_root, const std::string& dev_root,
                                               std::uint16_t fallback_base) {
  namespace fs = std::filesystem;
  std::vector<ParallelPortRow> rows;
  std::error_code ec;
  std::vector<fs::path> ports;
  for (fs::directory_iterator it(fs::path(proc_root) / "sys/dev/parport", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename().string().rfind("parport", 0) == 0) ports.push_back(it->path());
  }
  std::sort(ports.begin(), ports.end());
  std::vector<std::uint16_t> bases;
  for (const fs::path& dir : ports) {
    ParallelPortRow row;
    row.device = (fs::path(dev_root) / dir.filename()).string();
    std::ifstream in(dir / "base-addr");
    long value = -1;
    // "888\t1912" gives 888, which is 0x378. An unreadable or out-of-range base leaves row.base
    // empty but keeps the row.
    if (in >> value && value >= 0 && value <= 0xFFFF) {
      row.base = static_cast<std::uint16_t>(value);
      bases.push_back(*row.base);
    }
    row.backend = "ppdev:" + row.device;
    row.access = DeviceFileAccess(row.device);
    rows.push_back(row);
  }
  if (CreateSystemIoPorts() == nullptr) return rows;
  // Also applies when ppdev rows exist but none gave a base.
  if (bases.empty()) bases.push_back(fallback_base);
  const bool allowed = HasRawIoCapability();
  for (std::uint16_t base : bases) {
    ParallelPortRow row;
    row.base = base;
    row.backend = "direct:" + IntToHex(base, 3);
    row.access = allowed ? DeviceAccess{true, {}} : DeviceAccess{false, "CAP_SYS_RAWIO"};
    rows.push_back(row);
  }
  return rows;
}

}  // namespace tevarro

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ppdev_port_io.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "parallel/port_registers.h"
#include "shell/own_texts.h"

namespace tevarro {

namespace {

// Drives a parallel port through the kernel's ppdev device, with LinuxPpdev making the real system
// calls. PpdevPortIo::OpenPortAccess opens and claims the device, PortIn and PortOut turn an
// address into an offset from base_ and then into an ioctl, and ClosePortAccess releases it again.
// Two fields carry the state between calls: fd_, which is -1 while closed, and control_, the
// mirror of the control register. SetBase has to match the addresses used later, or the offsets
// select no register or the wrong one. FindPpdevDevice goes the other way, from a base to a device
// path.
class LinuxPpdev final : public PpdevSystem {
 public:
  int Open(const std::string& path, int& error_number) override {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    error_number = fd < 0 ? errno : 0;
    return fd;
  }
  int Ioctl(int fd, unsigned long request, void* arg) override { return ::ioctl(fd, request, arg) == 0 ? 0 : errno; }
  void Close(int fd) override { ::close(fd); }
  std::string DeviceGroup(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    std::vector<char> buffer(16384);
    group entry {};
    group* found = nullptr;
    // getgrgid_r returns 0 with a null result for a group that has no entry, so both are checked
    // before falling back to the number.
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
      return found->gr_name;
    }
    return std::to_string(st.st_gid);
  }
};

// The four control bits that reach a line; ppdev takes them as the register byte.
constexpr std::uint8_t kControlLines = lpt::control::kStrobe | lpt::control::kAutoFeed | lpt::control::kInit |
                                       lpt::control::kSelectIn;

}  // namespace

std::unique_ptr<PpdevSystem> CreateSystemPpdev() { return std::make_unique<LinuxPpdev>(); }

PpdevPortIo::PpdevPortIo(PpdevSystem& system, std::string device) : system_(system), device_(std::move(device)) {}

PpdevPortIo::~PpdevPortIo() {
  if (fd_ >= 0) ClosePortAccess(base_, static_cast<std::uint16_t>(base_ + lpt::kExtendedBlock));
}

Message PpdevPortIo::Reason(int error_number) const {
  switch (error_number) {
    case ENOENT: return Message(OwnText::PpdevMissing, {device_});
    case EACCES:
    case EPERM: {
      // Debian gives parallel ports to lp; the device's own group is surer, and is what the
      // user has to join. Joining root's group would give away far more than a port.
      std::string group = system_.DeviceGroup(device_);
      if (group.empty()) group = "lp";
      // DeviceGroup returns "0" when group 0 has no name.
      if (group == "root" || group == "0") return Message(OwnText::PpdevPermissionRootOnly, {device_});
      return Message(OwnText::PpdevPermission, {device_, group});
    }
    case ENXIO:
    case ENODEV: return Message(OwnText::PpdevNoPort, {device_});
    case EBUSY: return Message(OwnText::PpdevBusy, {device_});
    default: return Message(OwnText::PpdevFailed, {device_, std::strerror(error_number)});
  }
}

bool PpdevPortIo::OpenPortAccess(std::uint16_t, std::uint16_t, Message& error) {
  if (fd_ >= 0) return true;
  int error_number = 0;
  const int fd = system_.Open(device_, error_number);
  if (fd < 0) {
    error = Reason(error_number);
    return false;
  }
  // ppdev refuses register ioctls until the port is claimed.
  if (const int e = system_.Ioctl(fd, PPCLAIM, nullptr); e != 0) {
    system_.Close(fd);
    error = Reason(e);
    return false;
  }
  // Stored only after the claim succeeds, so fd_ >= 0 means both open and claimed; ClosePortAccess
  // relies on this when it releases.
  fd_ = fd;
  // The kernel's copy of the control register starts the mirror that control reads return.
  unsigned char control = 0;
  // The mask leaves the direction bit clear, so the first control write that asks for input sends
  // PPDATADIR. If this read fails, the mirror keeps its former value.
  if (system_.Ioctl(fd_, PPRCONTROL, &control) == 0) control_ = control & kControlLines;
  return true;
}

bool PpdevPortIo::ClosePortAccess(std::uint16_t, std::uint16_t) {
  if (fd_ < 0) return true;
  const bool released = system_.Ioctl(fd_, PPRELEASE, nullptr) == 0;
  // Closed even when the release failed; the result still tells the caller about that failure.
  system_.Close(fd_);
  fd_ = -1;
  return released;
}

std::uint8_t PpdevPortIo::PortIn(std::uint16_t address) {
  const int offset = address - base_;
  // Needs no descriptor, so control reads work while the port is closed too.
  if (offset == lpt::kControl) return control_;
  // Stays 0xFF when the port is closed or the offset is neither data nor status.
  unsigned char value = 0xFF;
  if (fd_ < 0) return value;
  if (offset == lpt::kData)
    system_.Ioctl(fd_, PPRDATA, &value);
  else if (offset == lpt::kStatus)
    system_.Ioctl(fd_, PPRSTATUS, &value);
  return value;
}

void PpdevPortIo::PortOut(std::uint16_t address, std::uint8_t value) {
  const int offset = address - base_;
  if (fd_ < 0) return;
  if (offset == lpt::kData) {
    unsigned char data = value;
    system_.Ioctl(fd_, PPWDATA, &data);
  } else if (offset == lpt::kControl) {
    const bool was_input = (control_ & lpt::control::kDirection) != 0;
    const bool input = (value & lpt::control::kDirection) != 0;
    // The direction ioctl is sent only on a change, and before the control lines are written.
    if (input != was_input) {
      int direction = input ? 1 : 0;
      system_.Ioctl(fd_, PPDATADIR, &direction);
    }
    // The direction bit is stripped here because it went through PPDATADIR: 0x2C sends 0x0C.
    unsigned char lines = value & kControlLines;
    system_.Ioctl(fd_, PPWCONTROL, &lines);
    // The whole byte is kept, direction bit included, since the next write compares against it.
    control_ = value;
  }
  // The extended control register (base + 0x402) is out of ppdev's reach: skipped.
}

std::optional<std::string> FindPpdevDevice(const std::string& proc_root, const std::string& dev_root,
                                           std::uint16_t base) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path ports = fs::path(proc_root) / "sys/dev/parport";
  for (fs::directory_iterator it(ports, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A name of exactly 7 characters is a bare "parport" without a number, so it names no device.
    if (name.rfind("parport", 0) != 0 || name.size() == 7) continue;
    // "888\t1912": the base and the extended base, in decimal.
    std::ifstream in(it->path() / "base-addr");
    long value = -1;
    // The file is decimal, so base 0x378 matches 888; an unreadable entry is passed over.
    if (!(in >> value) || value != base) continue;
    return (fs::path(dev_root) / name).string();
  }
  return std::nullopt;
}

}  // namespace tevarro

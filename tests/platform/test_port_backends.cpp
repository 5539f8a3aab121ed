// SPDX-License-Identifier: GPL-3.0-or-later
// The hardware backends as far as a machine without a parallel port allows: the ppdev register
// mapping against a fake ioctl layer, base discovery from a fake /proc tree, the direct backend's
// permission step against fake ioperm answers, the trace, and the choice of backend.
#include <gtest/gtest.h>
#include <grp.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

#include "parallel/port_registers.h"
#include "assembly/parallel_backend_chooser.h"
#include "platform/parallel_backends.h"
#include "platform/traced_port_io.h"
#include "support/fake_host.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

namespace fs = std::filesystem;
using testing::English;
using testing::TempDir;

// The kernel's side of ppdev: one device, the ioctls recorded with their argument.
class FakePpdev : public PpdevSystem {
 public:
  int Open(const std::string& path, int& error_number) override {
    opened_path = path;
    error_number = open_error;
    return open_error == 0 ? 7 : -1;
  }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    EXPECT_EQ(fd, 7);
    if (request == PPCLAIM) return claim_error;
    if (request == PPRELEASE) {
      calls.push_back({"release", 0});
      return 0;
    }
    const std::map<unsigned long, const char*> names = {{PPWDATA, "wdata"},     {PPRDATA, "rdata"},
                                                        {PPRSTATUS, "rstatus"}, {PPWCONTROL, "wcontrol"},
                                                        {PPRCONTROL, "rcontrol"}, {PPDATADIR, "datadir"}};
    const std::string name = names.at(request);
    if (name == "rdata") *static_cast<unsigned char*>(arg) = 0x5A;
    if (name == "rstatus") *static_cast<unsigned char*>(arg) = 0x47;
    if (name == "rcontrol") *static_cast<unsigned char*>(arg) = 0x0C;
    const int value = name == "datadir" ? *static_cast<int*>(arg) : *static_cast<unsigned char*>(arg);
    if (name != "rcontrol") calls.push_back({name, value});
    return 0;
  }
  void Close(int) override { ++closes; }
  std::string DeviceGroup(const std::string&) override { return device_group; }

  std::string device_group = "lp";
  int open_error = 0;
  int claim_error = 0;
  int closes = 0;
  std::string opened_path;
  std::vector<std::pair<std::string, int>> calls;
};

using Calls = std::vector<std::pair<std::string, int>>;

TEST(PpdevPortIo, MapsTheRegistersOntoItsIoctls) {
  FakePpdev kernel;
  PpdevPortIo port(kernel, "/dev/parport0");
  port.SetBase(0x3BC);
  Message error;
  ASSERT_TRUE(port.OpenPortAccess(0x3BC, 0x7BC, error)) << English(error);
  EXPECT_EQ(kernel.opened_path, "/dev/parport0");

  port.PortOut(0x3BC, 0x81);
  EXPECT_EQ(port.PortIn(0x3BC), 0x5A);
  EXPECT_EQ(port.PortIn(0x3BD), 0x47);  // the raw status byte, Busy still inverted
  port.PortOut(0x3BE, lpt::control::kIrqEnable | lpt::control::kAutoFeed | lpt::control::kInit);
  port.PortOut(0x3BE, lpt::control::kDirection | lpt::control::kInit);
  port.PortOut(0x3BE, lpt::control::kInit);
  port.PortOut(0x7BE, 0x34);  // out of ppdev's reach: skipped
  // A control read is the value last written, interrupt bit included.
  EXPECT_EQ(port.PortIn(0x3BE), lpt::control::kInit);
  EXPECT_TRUE(port.ClosePortAccess(0x3BC, 0x7BC));

  EXPECT_EQ(kernel.calls, (Calls{{"wdata", 0x81},
                                 {"rdata", 0x5A},
                                 {"rstatus", 0x47},
                                 {"wcontrol", 0x06},  // the low four bits only
                                 {"datadir", 1},      // the direction bit goes its own way
                                 {"wcontrol", 0x04},
                                 {"datadir", 0},
                                 {"wcontrol", 0x04},
                                 {"release", 0}}));
  EXPECT_EQ(kernel.closes, 1);
}

TEST(PpdevPortIo, EachFailureSaysHowToGetAccess) {
  struct Case {
    int open_error;
    int claim_error;
    const char* device_group;
    const char* says;
  };
  const Case cases[] = {
      {ENOENT, 0, "lp", "modprobe ppdev"},
      {EACCES, 0, "lp", "the group that owns it, lp (\"sudo usermod -aG lp $USER\")"},
      // The permission step names the device's real group, not the usual one.
      {EACCES, 0, "plugdev", "the group that owns it, plugdev (\"sudo usermod -aG plugdev $USER\")"},
      {0, EPERM, "1234", "-aG 1234 "},
      // A node that cannot be examined: the usual group.
      {EACCES, 0, "", "-aG lp $USER"},
      // Root's group is never offered: the administrator gives the node to lp.
      {EACCES, 0, "root", "belongs to root alone. Ask the administrator to give it to the lp group"},
      {0, EBUSY, "lp", "in use by another"},
      {ENXIO, 0, "lp", "modprobe parport_pc"},
  };
  for (const Case& c : cases) {
    FakePpdev kernel;
    kernel.open_error = c.open_error;
    kernel.claim_error = c.claim_error;
    kernel.device_group = c.device_group;
    PpdevPortIo port(kernel, "/dev/parport1");
    Message why;
    EXPECT_FALSE(port.OpenPortAccess(0x378, 0x778, why));
    const std::string error = English(why);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("/dev/parport1"), std::string::npos) << error;
    EXPECT_EQ(kernel.closes, c.claim_error != 0 ? 1 : 0);  // an unclaimed descriptor is not kept
    // Without the claim the port is not touched.
    port.PortOut(0x378, 1);
    EXPECT_TRUE(kernel.calls.empty());
  }
}

// The system's answer is the group of the node itself, by name.
TEST(PpdevPortIo, TheSystemNamesTheGroupThatOwnsTheDeviceNode) {
  TempDir dir;
  const std::string node = dir.str() + "parport0";
  std::ofstream(node) << "";
  const group* mine = ::getgrgid(::getegid());
  ASSERT_NE(mine, nullptr);
  auto system = CreateSystemPpdev();
  EXPECT_EQ(system->DeviceGroup(node), mine->gr_name);
  EXPECT_EQ(system->DeviceGroup(dir.str() + "absent"), "");
}

// A /proc and /dev tree with two ports.
struct FakeSystemTree {
  TempDir dir;
  FakeSystemTree() {
    for (const auto& [name, text] : {std::pair{"parport0", "888\t1912\n"}, std::pair{"parport1", "632\t1656\n"}}) {
      fs::create_directories(dir.path() / "proc/sys/dev/parport" / name);
      std::ofstream(dir.path() / "proc/sys/dev/parport" / name / "base-addr") << text;
    }
    fs::create_directories(dir.path() / "proc/sys/dev/parport/default");
    fs::create_directories(dir.path() / "dev");
  }
  std::string proc() const { return (dir.path() / "proc").string(); }
  std::string dev() const { return (dir.path() / "dev").string(); }
  void AddDeviceNode(const char* name) const { std::ofstream(dir.path() / "dev" / name) << ""; }
};

TEST(FindPpdevDevice, MatchesTheConfiguredBaseAgainstBaseAddr) {
  FakeSystemTree tree;
  EXPECT_EQ(FindPpdevDevice(tree.proc(), tree.dev(), 0x378), tree.dev() + "/parport0");
  EXPECT_EQ(FindPpdevDevice(tree.proc(), tree.dev(), 0x278), tree.dev() + "/parport1");
  EXPECT_EQ(FindPpdevDevice(tree.proc(), tree.dev(), 0x3BC), std::nullopt);
  EXPECT_EQ(FindPpdevDevice(tree.dir.str() + "nothing", tree.dev(), 0x378), std::nullopt);
}

// ioperm answers by range start.
class FakeIoPorts : public IoPortSystem {
 public:
  int IoPerm(unsigned long from, unsigned long count, bool on) override {
    calls.push_back({from, count, on});
    return on && from == refuse_from ? refusal : 0;
  }
  bool KernelLockedDown() override { return locked_down; }
  std::uint8_t In(std::uint16_t) override { return 0; }
  void Out(std::uint16_t, std::uint8_t) override { ++outs; }
  int outs = 0;

  struct Call {
    unsigned long from, count;
    bool on;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  unsigned long refuse_from = 0;
  int refusal = 0;
  bool locked_down = false;
};

TEST(DirectPortIo, TakesAndGivesBackBothRangesAndTouchesNothingWithout) {
  FakeIoPorts system;
  DirectPortIo port(system);
  port.PortOut(0x378, 1);  // no permission yet: dropped, not executed
  EXPECT_EQ(port.PortIn(0x379), 0xFF);
  EXPECT_EQ(system.outs, 0);
  Message error;
  ASSERT_TRUE(port.OpenPortAccess(0x378, 0x778, error));
  port.PortOut(0x378, 1);
  EXPECT_EQ(system.outs, 1);
  EXPECT_TRUE(port.ClosePortAccess(0x378, 0x778));
  port.PortOut(0x378, 1);
  EXPECT_EQ(system.outs, 1);
  using Call = FakeIoPorts::Call;
  EXPECT_EQ(system.calls, (std::vector<Call>{{0x378, 3, true}, {0x778, 3, true}, {0x778, 3, false}, {0x378, 3, false}}));
}

TEST(DirectPortIo, RefusalNamesItsCauseAndLeavesNoHalfPermission) {
  struct Case {
    int refusal;
    bool locked_down;
    const char* says;
  };
  for (const Case& c : {Case{EPERM, false, "needs root or CAP_SYS_RAWIO"},
                        Case{EPERM, true, "blocked by kernel lockdown / Secure Boot"},
                        Case{ENOSYS, false, "this kernel has no I/O port access"}}) {
    FakeIoPorts system;
    system.refuse_from = 0x778;  // the first range is granted, the second refused
    system.refusal = c.refusal;
    system.locked_down = c.locked_down;
    DirectPortIo port(system);
    Message why;
    EXPECT_FALSE(port.OpenPortAccess(0x378, 0x778, why));
    const std::string error = English(why);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("378"), std::string::npos) << error;
    using Call = FakeIoPorts::Call;
    // Both ranges were asked for; the granted one is given back.
    EXPECT_EQ(system.calls, (std::vector<Call>{{0x378, 3, true}, {0x778, 3, true}, {0x378, 3, false}}));
  }
}

TEST(ParseLptChoice, ReadsTheBackendNames) {
  struct Case {
    const char* text;
    bool ok;
    LptBackendKind kind;
    std::optional<std::uint16_t> base;
    const char* device;
  };
  for (const Case& c : {Case{"direct:378", true, LptBackendKind::Direct, 0x378, ""},
                        Case{"direct:A068", true, LptBackendKind::Direct, 0xA068, ""},
                        Case{"direct", true, LptBackendKind::Direct, std::nullopt, ""},
                        Case{"ppdev:/dev/parport2", true, LptBackendKind::Ppdev, std::nullopt, "/dev/parport2"},
                        Case{"ppdev", true, LptBackendKind::Ppdev, std::nullopt, ""},
                        Case{"sim", true, LptBackendKind::Simulated, std::nullopt, ""},
                        Case{"auto", true, LptBackendKind::Automatic, std::nullopt, ""},
                        Case{"direct:37G", false, {}, {}, ""}, Case{"direct:FFFF", false, {}, {}, ""},
                        Case{"ppdev:", false, {}, {}, ""}, Case{"lpt1", false, {}, {}, ""}}) {
    LptChoice choice;
    std::string error;
    ASSERT_EQ(ParseLptChoice(c.text, choice, error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(choice.kind, c.kind) << c.text;
    EXPECT_EQ(choice.base, c.base) << c.text;
    EXPECT_EQ(choice.device, c.device) << c.text;
  }
}

TEST(PortBackends, AutomaticTakesThePpdevDeviceServingTheBaseElseDirectAccess) {
  FakeSystemTree tree;
  FakeIoPorts io;
  FakePpdev ppdev;
  PortBackends backends(&io, &ppdev, tree.proc(), tree.dev());
  Message error;
  // The kernel knows a port at 378 but ppdev is not loaded (no device node): direct access,
  // which the host is told of.
  bool took_direct = false;
  auto chosen = backends.Create(LptChoice{}, 0x378, error, &took_direct);
  ASSERT_NE(chosen, nullptr) << English(error);
  EXPECT_NE(dynamic_cast<DirectPortIo*>(chosen.get()), nullptr);
  EXPECT_TRUE(took_direct);
  // Direct access asked for by name is no fallback.
  LptChoice direct;
  direct.kind = LptBackendKind::Direct;
  ASSERT_NE(backends.Create(direct, 0x378, error, &took_direct), nullptr);
  EXPECT_FALSE(took_direct);

  tree.AddDeviceNode("parport0");
  chosen = backends.Create(LptChoice{}, 0x378, error, &took_direct);
  ASSERT_NE(chosen, nullptr) << English(error);
  EXPECT_EQ(English(chosen->Description()), tree.dev() + "/parport0");
  EXPECT_FALSE(took_direct);

  // ppdev asked for at a base the kernel does not know: the message says how to get it.
  LptChoice ppdev_choice;
  ppdev_choice.kind = LptBackendKind::Ppdev;
  EXPECT_EQ(backends.Create(ppdev_choice, 0x3BC, error), nullptr);
  EXPECT_NE(English(error).find("modprobe"), std::string::npos) << English(error);
}

TEST(ParallelBackendChooser, FollowsTheAccessChoiceAndTheBase) {
  FakeSystemTree tree;
  tree.AddDeviceNode("parport1");  // ppdev serves 278 only
  FakeIoPorts io;
  FakePpdev ppdev;
  testing::FakeHost host;
  Session session(host.Services(), host.dir.str());
  ParallelBackendChooser chooser(session, std::make_unique<PortBackends>(&io, &ppdev, tree.proc(), tree.dev()));
  session.Start();  // Paralelo 1 (378), AccesoParalelo "auto": no ppdev device there
  EXPECT_EQ(English(session.parallel_port.io().Description()), "direct register access at 378");
  // The pages that use the port say why it is direct access, once, in the window's language.
  const std::string notice = FillPlaceholders(OwnTextFor(OwnText::AutomaticTookDirect, "es"), {"378"});
  EXPECT_EQ(Render(chooser.notice(), session.catalogue), notice);
  EXPECT_EQ(session.jtag_log.Lines(), std::vector<std::string>{notice});
  EXPECT_EQ(session.firmware_log.Lines(), std::vector<std::string>{notice});
  chooser.Apply();
  EXPECT_EQ(session.jtag_log.Lines().size(), 1u);

  session.configuration.ChooseParallelRange(0);  // 278
  EXPECT_EQ(English(session.parallel_port.io().Description()), tree.dev() + "/parport1");
  EXPECT_TRUE(chooser.notice().empty());
  EXPECT_EQ(session.jtag_log.Lines().size(), 1u);

  session.configuration.ChooseParallelAccess("ppdev");
  session.configuration.ChooseParallelRange(2);  // 3BC: the kernel knows no port there
  EXPECT_FALSE(chooser.error().empty());
  // Operations are then refused with the reason.
  Message error;
  EXPECT_FALSE(session.parallel_port.OpenPortAccess(0x3BC, 0x7BC, error));
  EXPECT_EQ(error, chooser.error());
}

TEST(TracedPortIo, AppendsEveryAccessInTheTraceFormat) {
  TempDir dir;
  const std::string path = dir.str() + "trace.txt";
  std::ofstream(path) << "earlier\n";
  FakeIoPorts system;
  DirectPortIo inner(system);
  Message error;
  {
    auto traced = TracedPortIo::Open(inner, path, error);
    ASSERT_NE(traced, nullptr) << English(error);
    ASSERT_TRUE(traced->OpenPortAccess(0x378, 0x778, error));
    traced->PortOut(0x378, 0x05);
    traced->PortIn(0x379);
  }
  EXPECT_EQ(testing::ReadFileBytes(path), "earlier\nW 0378 05\nR 0379 00\n");
  EXPECT_EQ(TracedPortIo::Open(inner, dir.str() + "no/such/dir/t", error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tevarro

// SPDX-License-Identifier: GPL-3.0-or-later
// The program as the assembly builds it for either front end: which link reaches the simulated
// decoder, what the options may not ask for, the state folder held for one program, the fault
// switches on every part, the window's parallel port with its trace, and the settings' backend.
#include "assembly/program_assembly.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "assembly/folder_lock.h"
#include "assembly/simulator_run.h"
#include "jtag/jtag_signals.h"
#include "platform/qt_event_loop.h"
#include "platform/qt_timer.h"
#include "sim/fault_switches.h"
#include "support/fake_host.h"

namespace tevarro::testing {
namespace {

TEST(ProgramOptions, WhatTheCommandLineMayAskFor) {
  struct Case {
    const char* what;
    ProgramOptions options;
    const char* refusal;  // in the usage error; empty: accepted
    bool serial_simulated;
    bool parallel_simulated;
  };
  auto named = [](std::string port, std::optional<std::string> lpt, bool parallel = true) {
    ProgramOptions o;
    o.serial = SerialUse::Named;
    o.port = std::move(port);
    o.parallel = parallel;
    o.lpt = std::move(lpt);
    return o;
  };
  auto with = [](ProgramOptions o, std::vector<std::string> faults, std::optional<std::string> state = {}) {
    o.faults = std::move(faults);
    o.sim_state = std::move(state);
    return o;
  };
  ProgramOptions window;
  window.serial = SerialUse::Settings;
  window.parallel = true;
  ProgramOptions demonstration = window;
  demonstration.simulate = true;
  const Case cases[] = {
      {"both named sim", named("sim", "sim"), "", true, true},
      {"--port sim alone", named("sim", std::nullopt), "", true, true},
      {"--lpt sim alone", named("", "sim"), "", true, true},
      {"real port, real backend", named("/dev/ttyUSB0", "ppdev:/dev/parport0"), "", false, false},
      {"real port, settings' backend", named("/dev/ttyUSB0", std::nullopt), "", false, false},
      {"real port beside the simulated cable", named("/dev/ttyUSB0", "sim"), "two different decoders", false, true},
      {"simulated port beside a real cable", named("sim", "direct:378"), "two different decoders", true, false},
      {"a switch without the simulator", with(named("/dev/ttyS0", std::nullopt), {"garbage"}), "--fault makes", false,
       false},
      {"a state without the simulator", with(named("/dev/ttyS0", std::nullopt, false), {}, "st"), "--sim-state is",
       false, false},
      {"a switch that does not exist", with(named("sim", std::nullopt), {"melting"}), "no fault named", true, true},
      {"a number out of range", with(named("sim", std::nullopt), {"split:0"}), "--fault: ", true, true},
      {"a backend that does not exist", named("", "floppy"), "--lpt: ", false, false},
      {"the window on real hardware", window, "", false, false},
      {"the window's demonstration with switches", with(demonstration, {"stuck-busy", "jtag-no-target"}), "", true,
       true},
      {"the window's switches without it", with(window, {"garbage"}), "--fault makes", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string refusal = CheckProgramOptions(c.options);
    if (*c.refusal == '\0') {
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
    EXPECT_EQ(SerialIsSimulated(c.options), c.serial_simulated);
    EXPECT_EQ(ParallelIsSimulated(c.options), c.parallel_simulated);
  }
}

// A switch belongs to one part of the decoder, and only the service monitor's act on the serial
// side alone; the classification follows the switch table, whatever switches it gains.
TEST(FaultSwitchReach, EverySwitchActsOnOnePartAndOnlyTheMonitorsStayOnTheSerialSide) {
  for (const sim::FaultSwitch& s : sim::FaultSwitches()) {
    const std::string text =
        std::string(s.name) + (s.number.empty() ? "" : ":" + std::to_string(s.min_number + 7));
    SCOPED_TRACE(text);
    sim::SimulatorFaults faults;
    std::string why;
    ASSERT_TRUE(sim::ApplyFaultSwitch(text, faults, why)) << why;
    const bool monitor = !(faults.monitor == sim::ServiceMonitorFaults{});
    const bool boot_loader = !(faults.boot_loader == sim::BootLoaderFaults{});
    const bool jtag = !(faults.jtag == sim::JtagTargetFaults{});
    const bool port = !(faults.port == sim::ParallelPortFaults{});
    EXPECT_EQ(int(monitor) + int(boot_loader) + int(jtag) + int(port), 1);
    EXPECT_EQ(SwitchesBeyondTheServiceMonitor({text}).size(), monitor ? 0u : 1u);
  }
}

TEST(FolderLock, AFolderIsHeldForOneProgramAtATime) {
  TempDir dir;
  const std::string state = dir.str() + "state";
  Message error;
  auto first = FolderLock::Take(state, error);
  ASSERT_NE(first, nullptr) << Render(error, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(state));  // made for the first run
  EXPECT_EQ(FolderLock::Take(state, error), nullptr);
  EXPECT_TRUE(error.Mentions(OwnText::SimStateInUse));
  EXPECT_NE(Render(error, nullptr).find("\"" + state + "\""), std::string::npos);
  first.reset();
  EXPECT_NE(FolderLock::Take(state, error), nullptr);

  WriteFileBytes(dir.path() / "plain", "x");
  EXPECT_EQ(FolderLock::Take(dir.str() + "plain", error), nullptr);
  EXPECT_TRUE(error.Mentions(OwnText::SimStateNotReserved));
}

TEST(SimulatorRun, TheStateGoesFromOneRunToTheNextAndIsHeldMeanwhile) {
  TempDir dir;
  const std::string state = dir.str() + "state";
  Message error;
  SimulatorRun first;
  ASSERT_TRUE(first.Start(state, {"parallel-port-bad", "jtag-sti5512"}, error)) << Render(error, nullptr);
  EXPECT_TRUE(first.decoder().faults().parallel_port_bad);
  EXPECT_EQ(first.decoder().jtag_target().faults.processor, sim::JtagProcessor::Sti5512);
  first.decoder().WithMemories([](sim::DecoderMemories& m) { m.eeprom[5] = 0x42; });

  SimulatorRun second;
  EXPECT_FALSE(second.Start(state, {}, error));
  EXPECT_TRUE(error.Mentions(OwnText::SimStateInUse));

  ASSERT_TRUE(first.Finish(error)) << Render(error, nullptr);
  SimulatorRun third;
  ASSERT_TRUE(third.Start(state, {}, error)) << Render(error, nullptr);
  EXPECT_EQ(third.decoder().MemoriesSnapshot().eeprom[5], 0x42);
  EXPECT_FALSE(third.decoder().faults().parallel_port_bad);
}

class ProgramAssemblyTest : public ::testing::Test {
 protected:
  ProgramAssemblyTest() {
    TestApplication();
    CopyShippedData(host.dir.path());
  }
  ProgramOptions Options() const {
    ProgramOptions o;
    o.data = host.dir.str();
    o.program_dir = work.str();
    return o;
  }
  HostServices Host() {
    HostServices h = host.Services();
    h.timers = &timers;  // the serial link's reply timer on the event loop, as in both programs
    return h;
  }
  FakeHost host;
  QtTimerFactory timers;
  TempDir work;
};

// The window's demonstration: the pseudo-terminal is the port its settings choose, the cable is
// the same decoder's (its switches set) and every access reaches the trace.
TEST_F(ProgramAssemblyTest, TheDemonstrationRunsOnOneDecoderWithItsTrace) {
  ProgramOptions o = Options();
  o.serial = SerialUse::Settings;
  o.parallel = true;
  o.simulate = true;
  o.faults = {"jtag-sti5512"};
  o.trace_port = work.str() + "trace.txt";
  {
    ProgramAssembly program(o, Host());
    ASSERT_TRUE(program.Assemble()) << Render(program.error(), program.catalogue());
    Session& session = program.session();
    ASSERT_NE(program.simulator(), nullptr);
    EXPECT_TRUE(session.serial_port_controller.IsOpen());
    EXPECT_EQ(session.configuration.serial_parameters().port_name, program.simulator()->serial_path());
    OperationContext ctx = session.Context();
    EXPECT_EQ(session.jtag.IdentifyCpu(IdentifyRequest{}, ctx).idcode, jtag::kIdcodeSti5512);
    EXPECT_TRUE(program.Finish());
  }
  // Whole once the program has ended (a backend without a permission step is not flushed after
  // each operation).
  const std::string trace = ReadFileBytes(work.path() / "trace.txt");
  EXPECT_EQ(trace.substr(0, 2), "W ");
  EXPECT_NE(trace.find("R 0379 "), std::string::npos);
}

TEST_F(ProgramAssemblyTest, ATraceThatCannotBeWrittenStopsTheStart) {
  ProgramOptions o = Options();
  o.serial = SerialUse::Settings;
  o.parallel = true;
  o.simulate = true;
  o.trace_port = work.str() + "no-such-folder/trace.txt";
  ProgramAssembly program(o, Host());
  EXPECT_FALSE(program.Assemble());
  EXPECT_NE(Render(program.error(), nullptr).find("no-such-folder/trace.txt"), std::string::npos);
}

TEST_F(ProgramAssemblyTest, TheCommandLineTakesItsBackendFromLptOrElseFromTheSettings) {
  ProgramOptions o = Options();
  ProgramAssembly program(o, Host());
  ASSERT_TRUE(program.StartSession());
  program.session().settings.AccesoParalelo = "ppdev:/dev/tevarro-settings-port";
  program.options().parallel = true;
  ASSERT_TRUE(program.StartParallel());
  EXPECT_NE(Render(program.port_io()->Description(), nullptr).find("/dev/tevarro-settings-port"), std::string::npos)
      << Render(program.port_io()->Description(), nullptr);
  EXPECT_EQ(program.simulator(), nullptr);

  ProgramAssembly named(o, Host());
  ASSERT_TRUE(named.StartSession());
  named.session().settings.AccesoParalelo = "ppdev:/dev/tevarro-settings-port";
  named.options().parallel = true;
  named.options().lpt = "direct:278";
  ASSERT_TRUE(named.StartParallel());
  EXPECT_EQ(named.session().parallel_port.base(), 0x278);
  EXPECT_EQ(Render(named.port_io()->Description(), nullptr).find("/dev/tevarro-settings-port"), std::string::npos);
}

TEST_F(ProgramAssemblyTest, APortAndACableOnTheSimulatorAreOneDecoder) {
  ProgramOptions o = Options();
  o.serial = SerialUse::Named;
  o.port = "sim";
  o.parallel = true;
  o.faults = {"parallel-port-bad", "tdo-stuck-low"};
  ProgramAssembly program(o, Host());
  ASSERT_TRUE(program.Assemble()) << Render(program.error(), program.catalogue());
  ASSERT_NE(program.simulator(), nullptr);
  EXPECT_EQ(program.serial_parameters().port_name, program.simulator()->serial_path());
  EXPECT_EQ(program.port_io(), &program.simulator()->parallel_port());
  EXPECT_TRUE(program.simulator()->faults().parallel_port_bad);
  EXPECT_TRUE(program.simulator()->jtag_target().faults.tdo_stuck_low);
}

TEST_F(ProgramAssemblyTest, NoPortNamedIsTheCommandLinesMistake) {
  ProgramOptions o = Options();
  o.serial = SerialUse::Named;
  WriteFileBytes(host.dir.path() / "Tevarro.ini", "[TForm1]\r\nPuerto=-1\r\n");
  ProgramAssembly program(o, Host());
  ASSERT_TRUE(program.StartSession());
  EXPECT_FALSE(program.StartSerial());
  EXPECT_TRUE(program.error_is_usage());
}

// The bench doctor's start: the port is worked out but left for its first check to open, no port
// named is that check's finding rather than a usage error, a backend that cannot be built leaves
// the absent port with its reason, and the session has a way to ask the system about the device.
TEST_F(ProgramAssemblyTest, TheDoctorsStartLeavesTheLinksForItsChecks) {
  ProgramOptions o = Options();
  o.serial = SerialUse::Named;
  o.port = "sim";
  o.parallel = true;
  o.faults = {"lpt-dead"};
  o.serial_left_closed = true;
  ProgramAssembly simulated(o, Host());
  ASSERT_TRUE(simulated.Assemble()) << Render(simulated.error(), simulated.catalogue());
  EXPECT_EQ(simulated.serial_parameters().port_name, simulated.simulator()->serial_path());
  EXPECT_FALSE(simulated.session().host.serial_port->IsOpen());
  EXPECT_NE(simulated.session().host.serial_probe, nullptr);
  // The port's own switch reaches it too.
  EXPECT_EQ(simulated.port_io()->PortIn(0x378), 0xFF);

  ProgramOptions bare = Options();
  bare.serial = SerialUse::Named;
  bare.serial_left_closed = true;
  bare.parallel = true;
  // The ppdev device serving the settings' base, on a machine whose kernel knows no parallel port.
  bare.lpt = "ppdev";
  WriteFileBytes(host.dir.path() / "Tevarro.ini", "[TForm1]\r\nPuerto=-1\r\n");
  ProgramAssembly program(bare, Host());
  ASSERT_TRUE(program.StartSession());
  EXPECT_TRUE(program.StartSerial());
  EXPECT_TRUE(program.serial_parameters().port_name.empty());
  if (std::filesystem::exists("/proc/sys/dev/parport/parport0")) return;
  EXPECT_FALSE(program.StartParallel());
  EXPECT_TRUE(program.backend_unavailable());
  EXPECT_EQ(&program.session().parallel_port.io(), &program.session().absent_port);
  Message refusal;
  EXPECT_FALSE(program.session().parallel_port.io().OpenPortAccess(0x378, 0x778, refusal));
  EXPECT_EQ(refusal, program.error());
}

}  // namespace
}  // namespace tevarro::testing

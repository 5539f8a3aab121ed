// SPDX-License-Identifier: GPL-3.0-or-later
// The TAP driver and "Código de la CPU" against the simulated JTAG target.
#include <gtest/gtest.h>

#include "jtag/jtag_signals.h"
#include "jtag_rig.h"

namespace tevarro {
namespace {

using testing::JtagRig;

struct IdcodeCase {
  sim::JtagProcessor processor;
  bool stuck_high;
  bool stuck_low;
  std::uint32_t code;
  const char* code_text;
  Key type_key;
  const char* type_suffix;
};

class Identification : public ::testing::TestWithParam<IdcodeCase> {};

TEST_P(Identification, LogsTheCodeAndWhatItMeans) {
  const IdcodeCase& c = GetParam();
  JtagRig rig;
  rig.target.faults.processor = c.processor;
  rig.target.faults.tdo_stuck_high = c.stuck_high;
  rig.target.faults.tdo_stuck_low = c.stuck_low;
  bool tabs_seen_disabled = false;
  rig.tabs.changed.Connect([&](bool enabled) { tabs_seen_disabled |= !enabled; });

  const IdentifyResult r = rig.Identify();

  ASSERT_TRUE(r.read);
  EXPECT_EQ(r.idcode, c.code);
  EXPECT_EQ(r.ok(), c.type_key == Key::CpuType);
  const std::vector<std::string> expected = {
      "Abriendo LPT1",
      "Reset DCU activado",
      "Estado de la DCU : Run-Test/Idle",
      std::string("Código de la CPU (IDCODE) : ") + c.code_text,
      rig.catalogue.Text(c.type_key) + c.type_suffix,
      "Reset DCU desactivado",
      "Cerrando LPT1",
  };
  EXPECT_EQ(rig.log.Lines(), expected);
  EXPECT_TRUE(rig.dialogs.shown.empty());
  EXPECT_TRUE(tabs_seen_disabled);
  EXPECT_TRUE(rig.tabs.Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Processors, Identification,
    ::testing::Values(
        IdcodeCase{sim::JtagProcessor::Sti5510, false, false, 0x2D4CD041, "2D4CD041", Key::CpuType, "STi5510"},
        IdcodeCase{sim::JtagProcessor::Sti5512, false, false, 0x5D406041, "5D406041", Key::CpuType, "STi5512"},
        // The STi5510's code with another version nibble is not an STi5510.
        IdcodeCase{sim::JtagProcessor::Unknown, false, false, 0x1D4CD041, "1D4CD041", Key::UnknownCpuCode, ""},
        IdcodeCase{sim::JtagProcessor::None, false, false, 0xFFFFFFFF, "FFFFFFFF", Key::BadCpuCode, ""},
        IdcodeCase{sim::JtagProcessor::Sti5510, true, false, 0xFFFFFFFF, "FFFFFFFF", Key::BadCpuCode, ""},
        IdcodeCase{sim::JtagProcessor::Sti5510, false, true, 0x00000000, "00000000", Key::UnknownCpuCode, ""}));

// A port that records every access in order: a write as its value, a read as -1.
class RecordingPort : public PortIo {
 public:
  std::uint8_t PortIn(std::uint16_t) override {
    accesses.push_back(-1);
    return 0;
  }
  void PortOut(std::uint16_t, std::uint8_t v) override { accesses.push_back(v); }
  bool OpenPortAccess(std::uint16_t, std::uint16_t, Message&) override { return true; }
  bool ClosePortAccess(std::uint16_t, std::uint16_t) override { return true; }
  bool NeedsPermission() const override { return false; }
  std::vector<int> accesses;
};

TEST(TapDriver, ClocksWriteOncePerEdgeAndChangeTheLinesWithTheFallingOne) {
  RecordingPort port;
  testing::VirtualClock clock;
  PortAccess access(port, clock);
  Settings settings;
  TapDriver tap(access, settings);
  tap.SetDcuReset(true);  // forgets the last value: the new level, TCK up, TCK down
  EXPECT_EQ(port.accesses, (std::vector<int>{0x08, 0x0A, 0x08}));
  port.accesses.clear();
  tap.JtagClock(false, false, true);  // TCK is low with these lines already: the sample, TCK up
  tap.JtagClock(true, true, false);   // TCK down with the new TMS and TDI in one write, TCK up
  tap.JtagClock(true, true, true);    // TCK down, the sample, TCK up
  tap.ParkClock();                    // the end of a sequence: TCK down, nothing else changed
  tap.ParkClock();                    // and only once
  EXPECT_EQ(port.accesses, (std::vector<int>{-1, 0x0A, 0x0D, 0x0F, 0x0D, -1, 0x0F, 0x0D}));
}

TEST(TapDriver, InstructionScanReturnsTheCapturedBits) {
  JtagRig rig;
  rig.service.tap.SetDcuReset(true);
  rig.service.tap.TapReset();
  // IEEE 1149.1: the instruction register captures ...01.
  EXPECT_EQ(rig.service.tap.ShiftIR(5, jtag::kIrDebugLink) & 3u, 1u);
  EXPECT_FALSE(rig.service.tap.link_mode());
}

}  // namespace
}  // namespace tevarro

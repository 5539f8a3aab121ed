// SPDX-License-Identifier: GPL-3.0-or-later
// The link protocol against the simulated cable with the boot loader listening on it.
#include <gtest/gtest.h>

#include <algorithm>

#include "parallel/parallel_link.h"
#include "parallel/port_registers.h"
#include "sim/boot_loader.h"
#include "sim/simulated_parallel_port.h"
#include "support/fakes.h"

namespace tevarro {
namespace {

using testing::FakeDialogs;
using testing::VirtualClock;
namespace control = lpt::control;

const std::string kPhase2 = "Ha pasado el tiempo de espera en la fase 2 de negociación.";
const std::string kSelectHigh = "Error en la fase 6 de negociación. Select High";

class LinkRig : public ::testing::Test {
 protected:
  LinkRig() {
    port.Attach(&loader);
    loader.Listen(sim::LoaderJob{"DL", 0x7FE00000, 4, 0x0A});
  }
  std::uint8_t ControlLines() const { return port.control_register() & 0x1F; }

  sim::DecoderMemories memories;
  std::vector<std::string> serial_lines;
  sim::BootLoader loader{memories, [this](const std::string& l) { serial_lines.push_back(l); }};
  sim::SimulatedParallelPort port;
  VirtualClock clock;
  PortAccess access{port, clock};
  Settings settings;
  FakeDialogs dialogs;
  MessageCatalogue catalogue;
  ParallelLink link{access, settings, dialogs, nullptr};
};

TEST_F(LinkRig, OpensNegotiatesTerminatesAndSendsBytesIntoTheLoader) {
  EXPECT_EQ(link.LinkState(), "");
  link.OpenLink();
  EXPECT_EQ(link.LinkState(), "DNA");
  EXPECT_EQ(port.extended_control_register(), lpt::kExtendedControlPs2);
  // Reverse idle: interrupt enabled, nAutoFd low, nInit high.
  EXPECT_EQ(ControlLines(), control::kIrqEnable | control::kAutoFeed | control::kInit);
  EXPECT_TRUE(link.CloseLink());
  EXPECT_EQ(link.LinkState(), "CPT");
  EXPECT_EQ(loader.stats().negotiations, 1);
  EXPECT_EQ(loader.stats().terminations, 1);

  for (std::uint8_t b : {1, 2, 3, 4}) EXPECT_EQ(link.SendLinkByte(b), ByteResult::Sent);
  EXPECT_EQ(loader.stats().uploads_programmed, 1);
  EXPECT_EQ(std::vector<std::uint8_t>(memories.flash1.begin(), memories.flash1.begin() + 4),
            (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(serial_lines, std::vector<std::string>{"$.DL\r"});
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(LinkRig, NegotiationFailuresShowTheirMessageAndLeaveTheIdlePattern) {
  struct Case {
    sim::BootLoaderFaults faults;
    std::string message;
  };
  sim::BootLoaderFaults silent, select_high;
  silent.ignore_negotiation = true;
  select_high.select_high_at_phase6 = true;
  for (const Case& c : {Case{silent, kPhase2}, Case{select_high, kSelectHigh}}) {
    dialogs.shown.clear();
    loader.faults = c.faults;
    const std::uint64_t start = clock.now;
    link.OpenLink();
    EXPECT_EQ(link.LinkState(), "ERROR");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, c.message);
    EXPECT_EQ(ControlLines(), control::kSelectIn);  // nInit low, the other lines released
    if (c.faults.ignore_negotiation) {
      // Bounded by RetardoNegociacion2 (plus the opening's two pauses), on the injected clock.
      EXPECT_GE(clock.now - start, 700u);
      EXPECT_LT(clock.now - start, 800u);
    }
  }
}

TEST_F(LinkRig, DataAvailableLeavesTheInterruptAndAutoFeedAlone) {
  loader.faults.report_data_available = true;
  link.OpenLink();
  EXPECT_EQ(link.LinkState(), "DA");
  EXPECT_EQ(ControlLines(), control::kInit);
  EXPECT_TRUE(link.CloseLink());
}

TEST_F(LinkRig, ByteFailuresAndTheirRecovery) {
  link.OpenLink();
  ASSERT_TRUE(link.CloseLink());
  ASSERT_EQ(link.SendLinkByte(0x11), ByteResult::Sent);

  // A stuck Busy: nothing sent, the data lines keep the previous byte.
  loader.faults.stuck_busy = true;
  const std::uint64_t start = clock.now;
  EXPECT_EQ(link.SendLinkByte(0x22), ByteResult::Busy);
  EXPECT_GT(clock.now - start, static_cast<std::uint64_t>(settings.RetardoBusy));
  EXPECT_EQ(port.host_lines().data, 0x11);
  loader.faults.stuck_busy = false;

  // A refused byte, then the recovery pulse: the loader takes the byte when sent again.
  loader.faults.ack_low_at = {1};
  EXPECT_EQ(link.SendLinkByte(0x22), ByteResult::NotAcknowledged);
  EXPECT_FALSE(link.RecoverLink());
  EXPECT_EQ(link.LinkState(), "CPT");
  EXPECT_EQ(link.SendLinkByte(0x22), ByteResult::Sent);
  EXPECT_EQ(loader.stats().bytes_taken, 2u);
  EXPECT_EQ(loader.stats().bytes_refused, 1u);

  // PError that never drops: the recovery fails after its fixed 500 ms.
  loader.faults.paper_error_stuck = true;
  const std::uint64_t before = clock.now;
  EXPECT_TRUE(link.RecoverLink());
  EXPECT_GT(clock.now - before, 500u);
}

TEST_F(LinkRig, TerminationWithoutAnAnswerTimesOutAfterItsFirstLimit) {
  loader.StopListening();  // nobody drives nAck low
  const std::uint64_t start = clock.now;
  EXPECT_FALSE(link.CloseLink());
  EXPECT_GT(clock.now - start, static_cast<std::uint64_t>(settings.RetardoClausura1));
  EXPECT_LT(clock.now - start, static_cast<std::uint64_t>(settings.RetardoClausura1 + settings.RetardoClausura2));
  EXPECT_EQ(ControlLines(), control::kSelectIn);
  EXPECT_EQ(link.LinkState(), "CPT");
}

// Every access between the link and the simulated cable: 'R' or 'W', the address, the value.
struct PortAccessRecord {
  char kind;
  std::uint16_t address;
  std::uint8_t value;
  bool operator==(const PortAccessRecord&) const = default;
};

class RecordingCable final : public PortIo {
 public:
  explicit RecordingCable(PortIo& inner) : inner_(inner) {}
  std::uint8_t PortIn(std::uint16_t a) override {
    const std::uint8_t v = inner_.PortIn(a);
    log.push_back({'R', a, v});
    return v;
  }
  void PortOut(std::uint16_t a, std::uint8_t v) override {
    log.push_back({'W', a, v});
    inner_.PortOut(a, v);
  }
  bool OpenPortAccess(std::uint16_t b, std::uint16_t e, Message& error) override {
    return inner_.OpenPortAccess(b, e, error);
  }
  bool ClosePortAccess(std::uint16_t b, std::uint16_t e) override { return inner_.ClosePortAccess(b, e); }
  bool NeedsPermission() const override { return false; }
  void SetBase(std::uint16_t base) override { inner_.SetBase(base); }
  std::vector<PortAccessRecord> log;

 private:
  PortIo& inner_;
};

TEST_F(LinkRig, AByteIsFiveAccessesWithTheStrobeFromTheOperationsLastControlValue) {
  // Busy free, the byte, strobe low, strobe high, the acknowledge: the control value the strobe
  // starts from is the one this operation last wrote, which is what a read would have returned.
  RecordingCable cable(port);
  access.SetIo(cable);
  link.OpenLink();
  ASSERT_TRUE(link.CloseLink());
  loader.Listen(sim::LoaderJob{"DL", 0x7FE00000, 3, 0x06});
  for (std::uint8_t b : {1, 2, 3}) {
    SCOPED_TRACE(int{b});
    if (b == 2) {
      // A recovery in between: its idle pattern is the value the next strobe starts from.
      EXPECT_FALSE(link.RecoverLink());
    }
    const std::uint8_t c = port.control_register();
    cable.log.clear();
    EXPECT_EQ(link.SendLinkByte(b), ByteResult::Sent);
    // The two status reads show what the cable answered; the writes are the point.
    const std::vector<PortAccessRecord> expected = {
        {'R', 0x379, cable.log.empty() ? std::uint8_t{0} : cable.log[0].value},
        {'W', 0x378, b},
        {'W', 0x37A, static_cast<std::uint8_t>(c | control::kStrobe)},
        {'W', 0x37A, c},
        {'R', 0x379, cable.log.size() == 5 ? cable.log[4].value : std::uint8_t{0}},
    };
    EXPECT_EQ(cable.log, expected);
  }
  EXPECT_EQ(std::vector<std::uint8_t>(memories.flash1.begin(), memories.flash1.begin() + 3),
            (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(LinkRig, TheControlRegisterIsReadWhenTheOperationHasNotTouchedItYet) {
  RecordingCable cable(port);
  access.SetIo(cable);
  auto control_reads = [&cable] {
    return std::count_if(cable.log.begin(), cable.log.end(),
                         [](const PortAccessRecord& r) { return r.kind == 'R' && r.address == 0x37A; });
  };
  // A link that has not opened yet: the first strobe starts from a read of the register.
  EXPECT_EQ(link.SendLinkByte(0x01), ByteResult::Sent);
  EXPECT_EQ(control_reads(), 1);
  EXPECT_EQ(link.SendLinkByte(0x02), ByteResult::Sent);
  EXPECT_EQ(control_reads(), 1);

  // Bits no step names (6 and 7) set behind the link's back between operations: the next opening
  // reads them, and every write of the operation keeps them, the strobes included.
  port.PortOut(0x37A, static_cast<std::uint8_t>(port.control_register() | 0xC0));
  loader.Listen(sim::LoaderJob{"DL", 0x7FE00000, 2, 0x03});
  cable.log.clear();
  link.OpenLink();
  ASSERT_TRUE(link.CloseLink());
  EXPECT_EQ(link.SendLinkByte(0x01), ByteResult::Sent);
  EXPECT_EQ(link.SendLinkByte(0x02), ByteResult::Sent);
  for (const auto& r : cable.log) {
    if (r.kind == 'W' && r.address == 0x37A) {
      EXPECT_EQ(r.value & 0xC0, 0xC0) << int{r.value};
    }
  }
  EXPECT_EQ(loader.stats().uploads_programmed, 1);
}

}  // namespace
}  // namespace tevarro

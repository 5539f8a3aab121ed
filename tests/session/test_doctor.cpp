// SPDX-License-Identifier: GPL-3.0-or-later
// The bench doctor in a whole session on the simulated decoder (its service monitor in process,
// its parallel cable): every check passes on the healthy decoder, each fault switch makes its own
// check fail with its own sentence, and the run follows --only, a stop and the busy token.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "session/doctor.h"
#include "sim/fault_switches.h"
#include "sim/simulated_decoder.h"
#include "support/fake_host.h"

namespace tevarro::testing {
namespace {

// A device the system says the user may open and nobody else holds.
class OpenableDevice final : public SerialDeviceProbe {
 public:
  SerialDeviceFacts Inspect(const std::string&) override {
    SerialDeviceFacts f = facts;
    inspected.push_back(f.exists);
    return f;
  }
  SerialDeviceFacts facts{.exists = true,
                          .character_device = true,
                          .group = "dialout",
                          .may_open = true,
                          .member_of_group = true,
                          .group_in_this_login = true,
                          .holders = {}};
  std::vector<bool> inspected;
};

// A session on its own simulated decoder, with the doctor and an event loop of its own.
struct DoctorBench {
  explicit DoctorBench(const char* fault = nullptr) {
    if (fault != nullptr) {
      sim::SimulatorFaults faults;
      std::string why;
      EXPECT_TRUE(sim::ApplyFaultSwitch(fault, faults, why)) << why;
      sim::SetFaults(decoder, faults);
    }
    HostServices services = host.Services(&decoder.in_process_serial());
    services.port_io = &decoder.parallel_port();
    services.stop = &stop;
    session = std::make_unique<Session>(services, host.dir.str());
    session->Start(OfflineStart(std::vector<SerialPortInfo>{}));
    doctor = std::make_unique<Doctor>(*session, &probe);
    doctor->row_changed.Connect([this](const CheckRow& row) { changes.push_back(row); });
    doctor->finished.Connect([this](const DoctorResult& r) { result = r; });
  }

  DoctorRequest Request() {
    DoctorRequest r;
    r.serial_parameters = session->configuration.serial_parameters();
    r.serial_parameters.port_name = "/dev/ttyUSB0";
    return r;
  }

  // Runs the doctor to its end as an event loop would: the decoder answers what was written, and
  // otherwise the timer due first fires (the doctor's next check, a reply time-out).
  const DoctorResult& Run(const DoctorRequest& request) {
    result.reset();
    OperationContext ctx = session->Context();
    EXPECT_TRUE(doctor->Start(request, ctx));
    for (int step = 0; step < 1000 && !result; ++step) {
      if (decoder.in_process_serial().HasUnanswered()) {
        decoder.in_process_serial().Pump();
        continue;
      }
      FakeTimer* due = nullptr;
      for (FakeTimer* t : host.timers.created)
        if (t->active && (due == nullptr || t->interval < due->interval)) due = t;
      if (due == nullptr) break;
      due->Fire();
    }
    EXPECT_TRUE(result.has_value()) << "the doctor ends";
    if (!result) result.emplace();
    return *result;
  }
  const DoctorResult& Run() { return Run(Request()); }

  const CheckRow& Row(DoctorCheck c) const { return result->rows[static_cast<std::size_t>(c)]; }

  FakeHost host;
  StopFlag stop;
  sim::SimulatedDecoder decoder;
  OpenableDevice probe;
  std::unique_ptr<Session> session;
  std::unique_ptr<Doctor> doctor;
  std::vector<CheckRow> changes;
  std::optional<DoctorResult> result;
};

TEST(Doctor, EveryCheckPassesOnTheHealthyDecoderAndNothingIsWrittenToIt) {
  DoctorBench bench;
  const sim::DecoderMemories before = bench.decoder.MemoriesSnapshot();
  const DoctorResult& r = bench.Run();
  EXPECT_EQ(r.outcome, Outcome::Done);
  EXPECT_EQ(r.failures(), 0);
  const OwnText said[] = {OwnText::DoctorSerialOpen, OwnText::DoctorMonitorOk, OwnText::DoctorLptOk,
                          OwnText::DoctorIdcodeOk,   OwnText::DoctorChainOne,  OwnText::DoctorLinkOk};
  for (std::size_t i = 0; i < kDoctorCheckCount; ++i) {
    SCOPED_TRACE(std::string(CheckName(kDoctorChecks[i])));
    EXPECT_EQ(r.rows[i].verdict, CheckVerdict::Ok) << Render(r.rows[i].text, nullptr);
    EXPECT_TRUE(r.rows[i].text.Mentions(said[i]));
  }
  EXPECT_EQ(Render(bench.Row(DoctorCheck::JtagIdcode).text, nullptr),
            "Las 16 lecturas de identificación dieron 2D4CD041: un STi5510.");
  // Each row is announced as it starts and again as it ends, in order.
  ASSERT_EQ(bench.changes.size(), 2 * kDoctorCheckCount);
  for (std::size_t i = 0; i < kDoctorCheckCount; ++i) {
    EXPECT_EQ(bench.changes[2 * i].check, kDoctorChecks[i]);
    EXPECT_EQ(bench.changes[2 * i].verdict, CheckVerdict::Running);
    EXPECT_EQ(bench.changes[2 * i + 1].verdict, CheckVerdict::Ok);
  }
  // The row read went out once, with its checksum; its answer reached the terminal log and
  // nothing else (the EEPROM page's image is as it was).
  EXPECT_EQ(bench.decoder.in_process_serial().written(), std::vector<std::string>{"%EE?00010F1"});
  EXPECT_TRUE(bench.session->eeprom_image.IsErased());
  const sim::DecoderMemories after = bench.decoder.MemoriesSnapshot();
  EXPECT_TRUE(after.eeprom == before.eeprom);
  EXPECT_TRUE(after.flash1 == before.flash1);
  EXPECT_TRUE(after.flash2 == before.flash2);
  EXPECT_TRUE(after.ram == before.ram);
  EXPECT_FALSE(bench.session->busy.Held());
  EXPECT_TRUE(bench.host.dialogs.shown.empty()) << "the checks' findings are the doctor's to say";
}

TEST(Doctor, EachSwitchMakesItsOwnCheckFailWithItsOwnSentence) {
  struct Case {
    const char* fault;
    DoctorCheck check;
    CheckVerdict verdict;
    OwnText sentence;
  };
  const Case cases[] = {
      {"no-reply", DoctorCheck::SerialMonitor, CheckVerdict::Fail, OwnText::DoctorMonitorSilent},
      {"garbage", DoctorCheck::SerialMonitor, CheckVerdict::Fail, OwnText::DoctorMonitorGarbage},
      {"no-carriage-return", DoctorCheck::SerialMonitor, CheckVerdict::Fail, OwnText::DoctorMonitorNoLineEnd},
      // The monitor hears the PC: a warning, and the rest goes on.
      {"error-replies:1", DoctorCheck::SerialMonitor, CheckVerdict::Warn, OwnText::DoctorMonitorRefused},
      {"lpt-dead", DoctorCheck::ParallelPort, CheckVerdict::Fail, OwnText::DoctorLptConstant},
      {"tdo-stuck-high", DoctorCheck::JtagIdcode, CheckVerdict::Fail, OwnText::DoctorTdoStuckHigh},
      {"jtag-no-target", DoctorCheck::JtagIdcode, CheckVerdict::Fail, OwnText::DoctorTdoStuckHigh},
      {"tdo-stuck-low", DoctorCheck::JtagIdcode, CheckVerdict::Fail, OwnText::DoctorTdoStuckLow},
      {"tdo-unstable", DoctorCheck::JtagIdcode, CheckVerdict::Fail, OwnText::DoctorIdcodeUnstable},
      {"jtag-unknown-cpu", DoctorCheck::JtagIdcode, CheckVerdict::Fail, OwnText::DoctorIdcodeUnknown},
      {"jtag-chain-two", DoctorCheck::JtagChain, CheckVerdict::Fail, OwnText::DoctorChainMany},
      {"dcu-no-answer", DoctorCheck::JtagLink, CheckVerdict::Fail, OwnText::DoctorLinkSilent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    DoctorBench bench(c.fault);
    const DoctorResult& r = bench.Run();
    const CheckRow& row = bench.Row(c.check);
    EXPECT_EQ(row.verdict, c.verdict) << Render(row.text, nullptr);
    EXPECT_TRUE(row.text.Mentions(c.sentence)) << Render(row.text, nullptr);
    // The checks before it passed (the second device shows in the identification already).
    for (const CheckRow& earlier : r.rows) {
      if (earlier.check == c.check) break;
      if (c.check == DoctorCheck::JtagChain && earlier.check == DoctorCheck::JtagIdcode) {
        EXPECT_TRUE(earlier.text.Mentions(OwnText::DoctorIdcodeShifted));
        continue;
      }
      EXPECT_EQ(earlier.verdict, CheckVerdict::Ok) << CheckName(earlier.check);
    }
    // A failure leaves what needs it skipped, with the reason; no check is skipped otherwise.
    for (const CheckRow& any : r.rows) {
      if (any.verdict == CheckVerdict::Skipped) {
        EXPECT_TRUE(any.text.Mentions(OwnText::DoctorAfterFailure));
      }
    }
    EXPECT_EQ(r.outcome, c.verdict == CheckVerdict::Fail ? Outcome::Failed : Outcome::Done);
    EXPECT_FALSE(bench.session->busy.Held());
  }
}

TEST(Doctor, WhatAFailedCheckLeavesUnaskedIsSkippedAndSaysWhy) {
  DoctorBench stuck("tdo-stuck-high");
  stuck.Run();
  EXPECT_EQ(stuck.Row(DoctorCheck::JtagChain).verdict, CheckVerdict::Skipped);
  EXPECT_EQ(Render(stuck.Row(DoctorCheck::JtagChain).text, nullptr),
            "No comprobado: antes ha fallado jtag.idcode; arregle eso primero.");
  EXPECT_EQ(stuck.Row(DoctorCheck::JtagLink).verdict, CheckVerdict::Skipped);

  // A port that reads back nothing gets no JTAG question at all.
  DoctorBench dead("lpt-dead");
  dead.Run();
  for (DoctorCheck c : {DoctorCheck::JtagIdcode, DoctorCheck::JtagChain, DoctorCheck::JtagLink})
    EXPECT_EQ(dead.Row(c).verdict, CheckVerdict::Skipped);
  EXPECT_TRUE(dead.session->jtag_log.Lines().empty());
  EXPECT_EQ(dead.Row(DoctorCheck::SerialMonitor).verdict, CheckVerdict::Ok) << "the serial checks do not need it";
}

TEST(Doctor, ChecksLeftOutAreSkippedAndTheirLinksLeftAlone) {
  DoctorBench bench;
  DoctorRequest only_jtag = bench.Request();
  only_jtag.serial = false;
  only_jtag.parallel = false;
  const DoctorResult& r = bench.Run(only_jtag);
  EXPECT_EQ(r.outcome, Outcome::Done);
  for (DoctorCheck c : {DoctorCheck::SerialPort, DoctorCheck::SerialMonitor, DoctorCheck::ParallelPort}) {
    EXPECT_EQ(bench.Row(c).verdict, CheckVerdict::Skipped);
    EXPECT_TRUE(bench.Row(c).text.Mentions(OwnText::DoctorLeftOut));
  }
  for (DoctorCheck c : {DoctorCheck::JtagIdcode, DoctorCheck::JtagChain, DoctorCheck::JtagLink})
    EXPECT_EQ(bench.Row(c).verdict, CheckVerdict::Ok);
  EXPECT_TRUE(bench.probe.inspected.empty());
  EXPECT_FALSE(bench.decoder.in_process_serial().IsOpen());
  EXPECT_TRUE(bench.decoder.in_process_serial().written().empty());
}

TEST(Doctor, AStopIsTakenBetweenChecksAndTheRestIsSkipped) {
  DoctorBench bench;
  bench.doctor->row_changed.Connect([&bench](const CheckRow& row) {
    if (row.check == DoctorCheck::SerialMonitor && row.verdict == CheckVerdict::Ok) bench.stop.Request();
  });
  const DoctorResult& r = bench.Run();
  EXPECT_EQ(r.outcome, Outcome::Cancelled);
  EXPECT_EQ(bench.Row(DoctorCheck::SerialMonitor).verdict, CheckVerdict::Ok);
  for (DoctorCheck c :
       {DoctorCheck::ParallelPort, DoctorCheck::JtagIdcode, DoctorCheck::JtagChain, DoctorCheck::JtagLink}) {
    EXPECT_EQ(bench.Row(c).verdict, CheckVerdict::Skipped);
    EXPECT_TRUE(bench.Row(c).text.Mentions(OwnText::DoctorStopped));
  }
  EXPECT_TRUE(bench.session->jtag_log.Lines().empty()) << "no JTAG frame after the stop";
  EXPECT_FALSE(bench.session->busy.Held());
}

TEST(Doctor, NothingStartsWhileAnotherOperationHoldsTheLinks) {
  DoctorBench bench;
  Session& session = *bench.session;
  ASSERT_TRUE(session.busy.TryTake(BusyOwner::EepromTransfer));
  OperationContext ctx = session.Context();
  EXPECT_FALSE(bench.doctor->Start(bench.Request(), ctx));
  ASSERT_EQ(bench.host.dialogs.shown.size(), 1u);
  EXPECT_TRUE(bench.doctor->result().messages.front().text.Mentions(OwnText::LinksBusy));
  EXPECT_TRUE(bench.changes.empty());
  EXPECT_TRUE(bench.probe.inspected.empty());
  EXPECT_TRUE(session.busy.HeldBy(BusyOwner::EepromTransfer));
  session.busy.Release(BusyOwner::EepromTransfer);
  // Free again, it runs; and while it runs, nothing else starts.
  bench.doctor->row_changed.Connect([&session](const CheckRow& row) {
    if (row.verdict == CheckVerdict::Running) {
      EXPECT_TRUE(session.busy.HeldBy(BusyOwner::Doctor));
    }
  });
  EXPECT_EQ(bench.Run().outcome, Outcome::Done);
}

TEST(Doctor, APortThisUserMayNotOpenFailsTheSerialCheckAndTheMonitorIsNotAsked) {
  DoctorBench bench;
  bench.probe.facts.may_open = false;
  bench.probe.facts.member_of_group = false;
  bench.probe.facts.group_in_this_login = false;
  bench.Run();
  EXPECT_EQ(bench.Row(DoctorCheck::SerialPort).verdict, CheckVerdict::Fail);
  EXPECT_EQ(Render(bench.Row(DoctorCheck::SerialPort).text, nullptr),
            "No puede abrir /dev/ttyUSB0, que pertenece al grupo dialout: añada su usuario con sudo usermod -aG "
            "dialout $USER y vuelva a iniciar la sesión.");
  EXPECT_EQ(bench.Row(DoctorCheck::SerialMonitor).verdict, CheckVerdict::Skipped);
  EXPECT_TRUE(bench.decoder.in_process_serial().written().empty());
  // The parallel and JTAG checks do not need the serial port.
  EXPECT_EQ(bench.Row(DoctorCheck::JtagLink).verdict, CheckVerdict::Ok);
}

}  // namespace
}  // namespace tevarro::testing

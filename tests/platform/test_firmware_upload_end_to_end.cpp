// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware upload end to end: the session's serial link on QSerialPort over the simulated
// decoder's pseudo-terminal, the parallel data through the simulated cable into the boot loader,
// the bytes checked in the decoder's memories. Pauses and waits run on a virtual clock; the reply
// time-outs fire when a test says so.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/qt_serial_port.h"
#include "qt_event_loop.h"
#include "session/session.h"
#include "shell/hex.h"
#include "sim/simulated_decoder.h"
#include "support/fakes.h"

namespace tevarro::testing {
namespace {

// Sends firmware images through a complete session and compares what lands in the simulated
// decoder's flash. Commands and replies go over a real serial port on a pseudo-terminal, while the
// image bytes go through the decoder's parallel port object. Send starts an upload, the event loop
// carries it on, and the finished signal stores the result that Ended looks at. Faults are set on
// the decoder beforehand, or in mid-transfer from the repaint hook. The link's timers are fakes,
// so a reply time-out happens when a test fires it.
const std::string kSucceeded = "¡ Actualización completada con éxito !";
const std::string kRefused = "El decodificador no permite enviar ese archivo a esa dirección.";
const std::string kDecoderSaysFailed = "El decodificador informa que la actualización ha sido erronea.";

// Counts the repaint points and lets a test act at the second one: the first is "Enviar"'s own,
// the second comes from the link's opening, inside the data phase.
class RecordingRepaint : public RepaintHost {
 public:
  void ShowProgressNow() override {
    ++calls;
    // The count is raised before the test, so 2 means the second call since calls was last zero. A
    // test that uploads more than once and needs the hook each time has to reset it. An empty hook
    // is skipped.
    if (in_data_phase && calls == 2) in_data_phase();
  }
  int calls = 0;
  std::function<void()> in_data_phase;
};

// A backend whose permission step is refused, as on a machine without root.
class RefusingPort : public PortIo {
 public:
  std::uint8_t PortIn(std::uint16_t) override {
    // Reads and writes share one counter, so a zero at the end proves that no register was touched
    // after the refusal.
    ++accesses;
    return 0xFF;
  }
  void PortOut(std::uint16_t, std::uint8_t) override { ++accesses; }
  bool OpenPortAccess(std::uint16_t, std::uint16_t, Message& error) override {
    // Raw text, which the upload is expected to append unchanged to its own sentence about the
    // port.
    error = Message::Raw("Direct register access at 378 needs root or CAP_SYS_RAWIO.");
    return false;
  }
  bool ClosePortAccess(std::uint16_t, std::uint16_t) override { return true; }
  bool NeedsPermission() const override { return true; }
  int accesses = 0;
};

// Makes a pattern in which misplaced bytes show up. The multiplier is odd, so each run of 256
// bytes goes through all byte values, and the shifted index changes the pattern every 512 bytes:
// byte 0 is 0, but byte 512 is 0 xor 1, which is 1. A block that lands 512 bytes too early or too
// late therefore does not match.
std::vector<std::uint8_t> TestImage(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 9));
  return bytes;
}

class UploadOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    host.dialogs = &dialogs;
    host.timers = &timers;
    host.clock = &clock;
    host.serial_port = &port;
    // The parallel side of the same decoder that answers on the serial line, so a command accepted
    // there and the data sent here meet in one set of memories.
    host.port_io = &decoder.parallel_port();
    host.repaint = &repaint;
    host.stop = &stop;
    session = std::make_unique<Session>(host, dir.str());
    session->firmware_upload.finished.Connect([this](const FirmwareUploadResult& r) { result = r; });
    std::string error;
    SerialParameters p;
    p.port_name = decoder.StartSerial(error);
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an open
    // serial port.
    ASSERT_FALSE(p.port_name.empty()) << error;
    OpenError open_error;
    ASSERT_TRUE(port.Open(p, open_error)) << open_error.system_text;
  }
  FirmwareUpload& upload() { return session->firmware_upload; }
  // The link's reply timer, when armed.
  FakeTimer* ArmedTimer() {
    for (auto* t : timers.created)
      if (t->active) return t;
    return nullptr;
  }
  // A stored result alone does not count as the end: the busy state and the tabs must be released
  // as well, or a following Send could meet a session still in use.
  bool Ended() { return result.has_value() && !session->busy.Held() && session->work_tabs.Enabled(); }
  // "Enviar" of the page.
  bool Send() {
    // Clears the last result first, because Ended would otherwise hold at once for a second upload
    // in the same test.
    result.reset();
    OperationContext ctx = session->Context();
    return upload().Send(ctx);
  }
  // A safety bound only: two mebibytes through the simulated cable take a while in a sanitized build.
  static constexpr int kUploadLimitMs = 180000;
  std::string WriteFile(const std::vector<std::uint8_t>& bytes) {
    // No separator is added, so the directory string has to end with one.
    const std::string path = dir.str() + "image.bin";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Binary mode keeps bytes that look like line ends from being
    // changed.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // "Enviar" with the file source and the file dialog answering path; runs to the end.
  void SendFile(const std::string& path) {
    upload().ChooseSource(FirmwareSource::File);
    // The answer has to be in place before Send, which asks for the file.
    dialogs.next_open = FileChoice{path, 1};
    ASSERT_TRUE(Send());
    ASSERT_TRUE(RunEventsUntil([&] { return Ended(); }, kUploadLimitMs));
  }
  // Waits a moment for a reply that must not come, then fires the reply time-out.
  void FireTimeoutAfterSilence() {
    // The condition never holds, so the loop runs for the full 300 ms. A reply that did come would
    // be handled in that time, and the timer is looked up only afterwards.
    RunEventsUntil([] { return false; }, 300);
    FakeTimer* timer = ArmedTimer();
    ASSERT_NE(timer, nullptr);
    timer->Fire();
  }
  bool LogHas(const std::string& line) const {
    const auto& lines = session->firmware_log.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::vector<std::uint8_t> Flash1(std::size_t offset, std::size_t size) {
    const auto m = decoder.MemoriesSnapshot();
    // Flash that is shorter than the range asked for gives an empty vector. The caller's
    // comparison then fails, and nothing past the end is read.
    if (m.flash1.size() < offset + size) return {};
    return {m.flash1.begin() + static_cast<std::ptrdiff_t>(offset),
            m.flash1.begin() + static_cast<std::ptrdiff_t>(offset + size)};
  }

  sim::SimulatedDecoder decoder;
  TempDir dir;
  FakeDialogs dialogs;
  FakeTimerFactory timers;
  VirtualClock clock;
  QtSerialPort port;
  RecordingRepaint repaint;
  StopFlag stop;
  HostServices host;
  std::unique_ptr<Session> session;
  std::optional<FirmwareUploadResult> result;
};

TEST_F(UploadOverPty, TwoMebibytesLandByteExactWithAndWithoutTheTwoPhaseOption) {
  // 0x200000 is 2097152 bytes, the length that also appears in the first logged command.
  const auto image = TestImage(0x200000);
  const std::string path = WriteFile(image);
  for (bool two_phase : {true, false}) {
    SCOPED_TRACE(two_phase ? "two-phase" : "query at once");
    // Empties the flash before each pass, so the second cannot succeed on bytes left by the first.
    decoder.WithMemories([](sim::DecoderMemories& m) { m.flash1.clear(); });
    dialogs.shown.clear();
    session->firmware_log.Clear();
    upload().ChooseAddress(0);  // "7FE00000": DL, two-phase ticked
    // Set after ChooseAddress, because choosing address 0 ticks the two-phase option and would
    // undo an earlier value.
    session->settings.Fase1y2 = two_phase;
    SendFile(path);

    EXPECT_EQ(result->ending, UploadEnding::Succeeded);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "information");
    EXPECT_EQ(dialogs.shown[0].text, kSucceeded);
    EXPECT_TRUE(Flash1(0, image.size()) == image) << "the image did not land byte-exact";
    EXPECT_EQ(upload().ErrorCount(), 0);
    EXPECT_EQ(result->done, image.size());
    const auto& log = session->firmware_log.Lines();
    ASSERT_FALSE(log.empty());
    // Compares the first 20 characters: 4 of command, 8 of address and 8 of length, both in hex.
    // The tail is copied from the logged line itself and so is not checked here.
    EXPECT_EQ(log[0], "%DL=7FE0000000200000" + log[0].substr(20));
    EXPECT_TRUE(LogHas("Estado tras apertura y negociación: DNA"));
    EXPECT_TRUE(LogHas("Estado actual: CPT"));
    EXPECT_TRUE(LogHas("Cerrando LPT1"));
    // The line about waiting for the decoder belongs to the two-phase course alone, so its
    // presence must follow the option.
    EXPECT_EQ(LogHas("Esperando respuesta del decodificador. Puede tardar algo más de un minuto..."), two_phase);
    EXPECT_FALSE(LogHas("Terminación 2 erronea."));
    // Status cleared at the end; progress was shown at the refresh points.
    EXPECT_TRUE(upload().status().task.empty());
    EXPECT_EQ(result->outcome, Outcome::Done);
    EXPECT_EQ(result->total, image.size());
    EXPECT_EQ(result->messages.size(), 1u);
    // The step is 12287 bytes, and 2097152 divided by it is 170 in whole numbers, so more than 170
    // repaints are expected.
    EXPECT_GT(repaint.calls, static_cast<int>(image.size() / FirmwareUpload::kProgressStep));
  }
}

TEST_F(UploadOverPty, TheLoadedFlashChannelListIsRebuiltAndSent) {
  const std::string file = dir.str() + "list.bin";
  const auto demo = decoder.MemoriesSnapshot().flash2;
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(demo.data()),
                                              static_cast<std::streamsize>(demo.size()));
  // The list has to be loaded before the upload: the channel list source sends the tables held by
  // the session, not a file.
  ASSERT_TRUE(session->tuning_tab.LoadFile(file, 1));
  upload().ChooseAddress(1);  // "7FF80000": FL, queried at once
  upload().ChooseSource(FirmwareSource::ChannelList);
  ASSERT_TRUE(Send());
  ASSERT_TRUE(RunEventsUntil([&] { return Ended(); }, kUploadLimitMs));
  EXPECT_EQ(result->ending, UploadEnding::Succeeded);
  // What landed is compared with the rebuilt image. Against the loaded file just the size is
  // compared, since rebuilding need not give back the same bytes.
  const auto sent = session->tuning_tables.image.Bytes();
  ASSERT_EQ(sent.size(), demo.size());
  // The first flash starts at 7FE00000 and this upload at 7FF80000, so the data begins at offset
  // 0x180000.
  EXPECT_TRUE(Flash1(0x180000, sent.size()) == std::vector<std::uint8_t>(sent.begin(), sent.end()));
}

TEST_F(UploadOverPty, ChannelListSourceWithoutAFlashTableSaysWhy) {
  upload().ChooseSource(FirmwareSource::ChannelList);
  // Send reports false and nothing has started, so there is no finished signal to wait for; the
  // dialog is already there when it returns.
  EXPECT_FALSE(Send());
  EXPECT_EQ(dialogs.LastText(), "¡ No hay ninguna lista de canales cargada !");
  EXPECT_TRUE(session->work_tabs.Enabled());
  EXPECT_FALSE(upload().running());
}

TEST_F(UploadOverPty, ARefusalSendsNoParallelTraffic) {
  // From FFF82000 to the top of the 32-bit range there are 0x7E000 bytes, about a quarter of the
  // image.
  upload().ChooseAddress(3);  // "FFF82000": two MiB do not fit there
  SendFile(WriteFile(TestImage(0x200000)));
  EXPECT_EQ(result->ending, UploadEnding::Refused);
  EXPECT_EQ(dialogs.LastText(), kRefused);
  EXPECT_EQ(upload().ErrorCount(), 1);
  // Both counters are unsigned, so a sum of zero means that there was neither a read nor a write.
  EXPECT_EQ(decoder.parallel_port().reads() + decoder.parallel_port().writes(), 0u);
}

TEST_F(UploadOverPty, EachPhaseTimesOutWithItsMessage) {
  const std::string path = WriteFile(TestImage(5000));
  const std::string no_reply =
      "¡ No hay respuesta del decodificador en ese puerto serie !\r\nComprueba que está en Modo de Servicio y que el "
      "puerto es el adecuado.";
  const std::string second_phase = "¡ No hay respuesta del decodificador a la segunda fase del envio del Firmware !";
  const std::string verification =
      "¡ No hay respuesta del decodificador a la verificación del envio del Firmware !";
  // Each case names the phase in which the decoder falls silent and how that silence comes about.
  // The dialog and the log line are separate fields because phase 0 logs just the first line of
  // its two-line message.
  struct Case {
    const char* name;
    int address;
    bool two_phase;
    bool silent_from_start;
    bool silent_after_acceptance;
    int phase;
    std::string dialog;
    std::string logged;
  };
  for (const Case& c : {Case{"phase 0", 0, true, true, false, 0, no_reply, no_reply.substr(0, no_reply.find('\r'))},
                        Case{"phase 1", 1, true, false, false, 1, second_phase, second_phase},
                        Case{"phase 2", 1, false, false, true, 2, verification, verification}}) {
    SCOPED_TRACE(c.name);
    dialogs.shown.clear();
    session->firmware_log.Clear();
    sim::ServiceMonitorFaults faults;
    faults.no_reply = c.silent_from_start;
    decoder.SetFaults(faults);
    // Reset for each case, since the hook fires on the second call counted from zero.
    repaint.calls = 0;
    repaint.in_data_phase = [&] {
      // Silence that starts here comes after the decoder has accepted the upload, so the data
      // still goes out and the verification query is what stays unanswered.
      if (!c.silent_after_acceptance) return;
      sim::ServiceMonitorFaults silent;
      silent.no_reply = true;
      decoder.SetFaults(silent);
    };
    upload().ChooseAddress(c.address);  // FL (1) has no end-of-programming line of its own
    session->settings.Fase1y2 = c.two_phase;
    upload().ChooseSource(FirmwareSource::File);
    dialogs.next_open = FileChoice{path, 1};
    ASSERT_TRUE(Send());
    // Waits for both the phase and an armed timer, because the timer is what the next step fires.
    ASSERT_TRUE(RunEventsUntil([&] { return upload().FirmwarePhase() == c.phase && ArmedTimer() != nullptr; }));
    FireTimeoutAfterSilence();
    // No events are processed between firing the timer and this check, so the time-out has to
    // finish the upload within its own callback.
    EXPECT_TRUE(Ended());
    EXPECT_EQ(result->ending, UploadEnding::TimedOut);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.LastText(), c.dialog);
    EXPECT_EQ(session->firmware_log.Lines().back(), c.logged);
    EXPECT_TRUE(upload().status().address.empty());
    EXPECT_EQ(result->outcome, Outcome::Failed);
    // Lets the decoder answer again, so one case's silence does not leak into the next.
    decoder.SetFaults({});
  }
}

TEST_F(UploadOverPty, RefusedBytesAreSentAgainAndCounted) {
  sim::BootLoaderFaults faults;
  faults.ack_low_at = {10, 40000};
  // Two refusals at each of two positions make the four errors counted below, and the line for
  // position 10 is logged twice.
  faults.ack_low_repeats = 2;
  decoder.SetBootLoaderFaults(faults);
  const auto image = TestImage(50000);
  upload().ChooseAddress(0);
  SendFile(WriteFile(image));
  EXPECT_EQ(result->ending, UploadEnding::Succeeded);
  EXPECT_EQ(upload().ErrorCount(), 4);
  // A byte sent again must take its own place: one stored twice or left out would shift everything
  // after it.
  EXPECT_TRUE(Flash1(0, image.size()) == image);
  const std::string at10 = "Error en la posición 10. Continuo la transmisión corrigiendo el error...";
  const auto& log = session->firmware_log.Lines();
  EXPECT_EQ(std::count(log.begin(), log.end(), at10), 2);
  EXPECT_TRUE(LogHas("Error en la posición 40000. Continuo la transmisión corrigiendo el error..."));
}

TEST_F(UploadOverPty, AHundredFailuresAbandonTheDataPhaseAfterTheClosingNegotiation) {
  sim::BootLoaderFaults faults;
  faults.ack_low_at = {7};
  // Far above the limit of 100 failures, so the byte can never get through before the upload gives
  // up.
  faults.ack_low_repeats = 1000;
  decoder.SetBootLoaderFaults(faults);
  upload().ChooseAddress(0);
  SendFile(WriteFile(TestImage(3000)));
  EXPECT_EQ(result->ending, UploadEnding::Abandoned);
  EXPECT_EQ(upload().ErrorCount(), FirmwareUpload::kErrorLimit);
  // Positions 0 to 6 were accepted, so seven bytes are done and offset 7 is also the first one not
  // done.
  EXPECT_EQ(result->done, 7u);
  EXPECT_EQ(result->first_not_done, 7u);
  // Given up with a word of why, so that neither the window nor a script takes silence for success.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, "error");
  EXPECT_EQ(dialogs.LastText(),
            "Envío abandonado tras 100 bytes fallidos: 7 de 3000 bytes enviados. Compruebe el cable paralelo y que "
            "el decodificador espera en su cargador, y vuelva a enviar.");
  EXPECT_TRUE(LogHas("Cerrando LPT1"));
  EXPECT_FALSE(LogHas("Terminación 2 erronea."));
  // The opening and the closing negotiation both reached the loader, and the query never went.
  EXPECT_EQ(decoder.boot_loader_stats().negotiations, 2);
  EXPECT_FALSE(LogHas(AppendCommandChecksum("%DL?")));
}

TEST_F(UploadOverPty, AFailedRecoveryEndsTheDataPhase) {
  sim::BootLoaderFaults faults;
  faults.ack_low_at = {3};
  faults.paper_error_stuck = true;
  decoder.SetBootLoaderFaults(faults);
  upload().ChooseAddress(0);
  SendFile(WriteFile(TestImage(100)));
  EXPECT_EQ(result->ending, UploadEnding::Abandoned);
  // A single error is enough here: it is the recovery from it that fails, so the limit of 100
  // plays no part.
  EXPECT_EQ(upload().ErrorCount(), 1);
  EXPECT_TRUE(LogHas("Error en la recuperación de un error anterior."));
  // Checks which message was shown by its identifier, so the wording may change without breaking
  // the test.
  EXPECT_TRUE(dialogs.shown.back().message.Mentions(OwnText::UploadRecoveryAbandoned));
}

TEST_F(UploadOverPty, AWrongByteSumIsReportedByTheDecoder) {
  sim::BootLoaderFaults faults;
  faults.wrong_byte_sum = true;
  decoder.SetBootLoaderFaults(faults);
  upload().ChooseAddress(0);
  SendFile(WriteFile(TestImage(4000)));
  EXPECT_EQ(result->ending, UploadEnding::DecoderReportedFailure);
  EXPECT_EQ(dialogs.LastText(), kDecoderSaysFailed);
  // Either nothing was programmed or what is there differs; a flash equal to the image would
  // contradict the reported failure.
  EXPECT_TRUE(Flash1(0, 4000).empty() || Flash1(0, 4000) != TestImage(4000));
}

TEST_F(UploadOverPty, ANegotiationTheLoaderNeverAnswersDoesNotStopTheTransfer) {
  sim::BootLoaderFaults faults;
  faults.ignore_negotiation = true;
  decoder.SetBootLoaderFaults(faults);
  const auto image = TestImage(2000);
  upload().ChooseAddress(0);
  SendFile(WriteFile(image));
  // The opening's error, the closing negotiation's error, then the decoder's verdict.
  EXPECT_TRUE(LogHas("Estado tras apertura y negociación: ERROR"));
  EXPECT_TRUE(LogHas("Estado actual: ERROR"));
  EXPECT_TRUE(LogHas("Terminación 2 erronea."));
  // At least one box for each of the two failed negotiations and one for the verdict. The first
  // must be the opening's.
  ASSERT_GE(dialogs.shown.size(), 3u);
  EXPECT_EQ(dialogs.shown[0].text, "Ha pasado el tiempo de espera en la fase 2 de negociación.");
  // The verdict rests on the bytes that arrived, so two failed negotiations still end in success.
  EXPECT_EQ(result->ending, UploadEnding::Succeeded);
  EXPECT_TRUE(Flash1(0, image.size()) == image);
}

TEST_F(UploadOverPty, ARefusedPortPermissionEndsTheUploadWithItsMessage) {
  RefusingPort refusing;
  // Replaces just the parallel side; the serial exchange still runs against the simulated decoder.
  session->parallel_port.SetIo(refusing);
  upload().ChooseAddress(0);
  SendFile(WriteFile(TestImage(100)));
  EXPECT_EQ(result->ending, UploadEnding::PortFailed);
  EXPECT_EQ(dialogs.LastText(),
            "No se ha podido abrir el puerto paralelo.\r\nDirect register access at 378 needs root or CAP_SYS_RAWIO.");
  EXPECT_EQ(refusing.accesses, 0);
  // The refusing port is a local of this test while the session belongs to the fixture and
  // outlives it, so the session is pointed back at the decoder's port first.
  session->parallel_port.SetIo(decoder.parallel_port());
}

TEST_F(UploadOverPty, PortCheckGoodAndBad) {
  for (bool bad : {false, true}) {
    sim::ServiceMonitorFaults faults;
    faults.parallel_port_bad = bad;
    decoder.SetFaults(faults);
    std::optional<PortCheckResult> checked;
    // The handler writes to a variable of this pass. It is disconnected by its id further down, or
    // the next pass would call it after that variable is gone.
    const int id = session->port_check.finished.Connect([&](const PortCheckResult& r) { checked = r; });
    OperationContext ctx = session->Context();
    ASSERT_TRUE(session->port_check.Start(PortCheckRequest{}, ctx));
    // The tabs must be locked as soon as Start returns, before any event has been processed.
    EXPECT_FALSE(session->work_tabs.Enabled());
    ASSERT_TRUE(RunEventsUntil([&] { return checked.has_value(); }));
    session->port_check.finished.Disconnect(id);
    EXPECT_TRUE(session->work_tabs.Enabled());
    EXPECT_EQ(checked->verdict, bad ? PortVerdict::Faulty : PortVerdict::Good);
    EXPECT_EQ(checked->outcome, bad ? Outcome::Failed : Outcome::Done);
    EXPECT_EQ(dialogs.shown.back().kind, bad ? "error" : "information");
    EXPECT_EQ(dialogs.LastText(), bad ? "El decodificador informa que el puerto paralelo no funciona correctamente."
                                      : "El puerto paralelo del decodificador está en perfecto estado.");
    EXPECT_EQ(session->firmware_log.Lines().back(), bad ? "$!PR\r" : "$.PR\r");
  }
  // In English, for a window set to it.
  session->catalogue.SetLocale("en");
  dialogs.catalogue = &session->catalogue;
  OperationContext ctx = session->Context();
  ASSERT_TRUE(session->port_check.Start(PortCheckRequest{}, ctx));
  // The finished handler is disconnected by now, so the end is read from running() instead.
  ASSERT_TRUE(RunEventsUntil([&] { return !session->port_check.running(); }));
  EXPECT_EQ(dialogs.LastText(), "The decoder reports that its parallel port does not work properly.");
}

// A stop asked for at a refresh point of the data phase ends it before the next byte; the closing
// negotiation and the termination still run, and the loader is left with an unfinished image it
// never programs.
TEST_F(UploadOverPty, AStopBetweenBytesClosesTheLinkAndSaysWhatWasSent) {
  const auto image = TestImage(50000);
  upload().ChooseAddress(0);
  session->settings.Progreso = true;
  repaint.in_data_phase = nullptr;
  bool asked = false;
  upload().status_changed.Connect([&] {
    // Picks the first refresh point, at 12287 bytes. The flag stays set afterwards, so the second
    // upload in this test passes the same point without being stopped.
    if (!asked && upload().status().progress == FirmwareUpload::kProgressStep) {
      asked = true;
      stop.Request();
    }
  });
  SendFile(WriteFile(image));
  EXPECT_EQ(result->outcome, Outcome::Cancelled);
  EXPECT_EQ(result->ending, UploadEnding::Stopped);
  EXPECT_EQ(result->done, FirmwareUpload::kProgressStep);
  EXPECT_EQ(result->first_not_done, FirmwareUpload::kProgressStep);
  // The loader's own count agrees with the result: no byte went out between the request and the
  // end of the data phase.
  EXPECT_EQ(decoder.boot_loader_stats().bytes_taken, FirmwareUpload::kProgressStep);
  EXPECT_EQ(decoder.boot_loader_stats().negotiations, 2) << "the closing negotiation ran";
  EXPECT_TRUE(LogHas("Cerrando LPT1"));
  EXPECT_FALSE(LogHas("Terminación 2 erronea."));
  EXPECT_FALSE(LogHas(AppendCommandChecksum("%DL?"))) << "no query after a stop";
  // The address is the start plus the bytes sent: 12287 is 0x2FFF, and added to 7FE00000 it gives
  // 7FE02FFF.
  EXPECT_EQ(dialogs.LastText(),
            "Envío detenido: 12287 de 50000 bytes enviados; a partir de 7FE02FFF no se ha enviado nada. El "
            "decodificador tiene una imagen incompleta: vuelva a enviarla antes de reiniciarlo.");
  EXPECT_FALSE(Flash1(0, image.size()) == image);
  EXPECT_FALSE(session->busy.Held());
  // Sent again, it lands whole.
  stop.Clear();
  SendFile(WriteFile(image));
  EXPECT_EQ(result->ending, UploadEnding::Succeeded);
  EXPECT_TRUE(Flash1(0, image.size()) == image);
}

// Every misbehaviour of the boot loader ends the upload in bounded time with something said: no
// abandoned data phase is silent.
TEST_F(UploadOverPty, EveryBootLoaderFaultEndsTheUploadWithAMessage) {
  struct Case {
    const char* name;
    // Sets the fields of one fault on a fresh structure, so the cases cannot add up.
    std::function<void(sim::BootLoaderFaults&)> set;
    UploadEnding ending;
  };
  const Case cases[] = {
      {"stuck-busy", [](sim::BootLoaderFaults& f) { f.stuck_busy = true; }, UploadEnding::Abandoned},
      {"paper-error-stuck", [](sim::BootLoaderFaults& f) {
         f.ack_low_at = {5};
         f.paper_error_stuck = true;
       }, UploadEnding::Abandoned},
      {"ack-low", [](sim::BootLoaderFaults& f) {
         // Failing at position 2 up to 1000 times runs into the error limit, unlike the busy-reads
         // case, which the upload gets over.
         f.ack_low_at = {2};
         f.ack_low_repeats = 1000;
       }, UploadEnding::Abandoned},
      {"wrong-byte-sum", [](sim::BootLoaderFaults& f) { f.wrong_byte_sum = true; },
       UploadEnding::DecoderReportedFailure},
      {"select-high-at-phase6", [](sim::BootLoaderFaults& f) { f.select_high_at_phase6 = true; },
       UploadEnding::Succeeded},
      {"ignore-negotiation", [](sim::BootLoaderFaults& f) { f.ignore_negotiation = true; }, UploadEnding::Succeeded},
      {"data-available", [](sim::BootLoaderFaults& f) { f.report_data_available = true; }, UploadEnding::Succeeded},
      {"busy-reads", [](sim::BootLoaderFaults& f) { f.busy_reads = 3; }, UploadEnding::Succeeded},
  };
  const std::string path = WriteFile(TestImage(3000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::BootLoaderFaults faults;
    c.set(faults);
    decoder.SetBootLoaderFaults(faults);
    dialogs.shown.clear();
    upload().ChooseAddress(0);
    SendFile(path);
    // The table holds both kinds of ending: some faults stop the upload, while others, such as an
    // ignored negotiation, still let it succeed.
    EXPECT_EQ(result->ending, c.ending);
    ASSERT_FALSE(dialogs.shown.empty());
    // Compares the number of messages in the result with the boxes shown, so a caller that reads
    // just the result misses none.
    EXPECT_EQ(result->messages.size(), dialogs.shown.size()) << "every box is part of the result";
    if (c.ending != UploadEnding::Succeeded) {
      // An upload that did not succeed must close with an error box; for the successful cases the
      // kind of the last box is left open.
      EXPECT_EQ(dialogs.shown.back().kind, "error");
    }
    decoder.SetBootLoaderFaults({});
  }
}

}  // namespace
}  // namespace tevarro::testing

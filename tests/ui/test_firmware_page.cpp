// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <functional>

#include "session/session.h"
#include "shell/hex.h"
#include "sim/boot_loader.h"
#include "sim/simulated_parallel_port.h"
#include "support/fake_host.h"
#include "support/fake_serial_port.h"
#include "ui/firmware_page.h"
#include "ui/log_view_widget.h"
#include "ui/window_keep_alive.h"

using namespace tevarro;

namespace {

// The repaint points of the data phase: what the page's labels show at each.
class ProgressWatch : public RepaintHost {
 public:
  void ShowProgressNow() override {
    if (page != nullptr) speeds.push_back(page->StatusValue(3)->text());
    if (page != nullptr) values.push_back(page->Progress()->value());
    if (at_second_step && page != nullptr && page->Progress()->value() == 24574) at_second_step();
  }
  FirmwarePage* page = nullptr;
  std::function<void()> at_second_step;  // runs at the refresh point of byte 24574
  QStringList speeds;
  std::vector<int> values;
};

// A firmware page over a session whose cable reaches the simulated boot loader, its repaint
// points watched. send_line: where the loader's lines go (none: dropped).
struct UploadRig {
  UploadRig(testing::FakeHost& host, testing::FakeSerialPort& port,
            std::function<void(const std::string&)> send_line = nullptr)
      : loader(memories, std::move(send_line)),
        session(CableServices(host.Services(&port), cable, loader, watch), host.dir.str()),
        page(session) {
    watch.page = &page;
  }
  static HostServices CableServices(HostServices services, sim::SimulatedParallelPort& cable, sim::BootLoader& loader,
                                    ProgressWatch& watch) {
    cable.Attach(&loader);
    services.port_io = &cable;
    services.repaint = &watch;
    return services;
  }

  sim::DecoderMemories memories;
  sim::BootLoader loader;
  sim::SimulatedParallelPort cable;
  ProgressWatch watch;
  Session session;
  FirmwarePage page;
};

}  // namespace

class FirmwarePageTest : public QObject {
  Q_OBJECT

  testing::FakeHost host_;
  testing::FakeSerialPort port_;

 private Q_SLOTS:
  void CaptionsComeFromTheCatalogueAndTheAddressPicksItsCommand() {
    Session session(host_.Services(&port_), host_.dir.str());
    FirmwarePage page(session);
    QCOMPARE(page.SendButton()->text(), QString("Enviar"));
    QCOMPARE(page.CheckButton()->text(), QString("Comprobar LPT"));
    QCOMPARE(page.CommandButton(1)->text(), QString("PL (K6003 o K7003)"));
    QCOMPARE(page.TwoPhase()->text(), QString::fromUtf8("Envío con fase 1 y 2"));
    QCOMPARE(page.Addresses()->count(), 4);
    QVERIFY(page.CommandButton(0)->isChecked());
    QVERIFY(page.TwoPhase()->isChecked());
    QVERIFY(page.SourceButton(1)->isChecked());

    page.Addresses()->setCurrentIndex(3);
    emit page.Addresses()->activated(3);  // "FFF82000": PL, two-phase cleared
    QVERIFY(page.CommandButton(1)->isChecked());
    QVERIFY(!page.TwoPhase()->isChecked());
    QVERIFY(session.settings.FirmComando2 && !session.settings.FirmComando1 && !session.settings.Fase1y2);
    QCOMPARE(session.settings.FirmDireccion, 3);

    page.CommandButton(2)->click();
    QVERIFY(session.settings.FirmComando3 && !session.settings.FirmComando2);
    page.SourceButton(0)->click();
    QVERIFY(session.settings.UsarFirmPsFlash && !session.settings.UsarFirmPsArchivo);
  }

  void EnviarRunsTheUploadShowingProgressAtItsRefreshPoints() {
    std::vector<std::string> loader_lines;
    UploadRig rig(host_, port_, [&](const std::string& l) { loader_lines.push_back(l); });

    std::vector<std::uint8_t> image(40000);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
    const auto path = host_.dir.path() / "fw.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 40000);
    host_.dialogs.next_open = FileChoice{path.string(), 1};
    rig.page.SendButton()->click();
    QCOMPARE(rig.page.StatusValue(0)->text(), QString("Enviando"));
    QCOMPARE(rig.page.StatusValue(1)->text(), QString("7FE00000"));
    QCOMPARE(rig.page.Progress()->maximum(), 40000);
    QCOMPARE(port_.written.size(), std::size_t{1});

    // The decoder accepts: the loader listens, and the data phase runs inside this receive.
    rig.loader.Listen(sim::LoaderJob{"DL", 0x7FE00000, 40000, static_cast<std::uint16_t>(HexToInt64(port_.written[0].substr(20, 4)))});
    port_.Receive("$.DL\r");
    QCOMPARE(rig.loader.stats().bytes_taken, 40000u);
    QVERIFY(std::equal(image.begin(), image.end(), rig.memories.flash1.begin()));
    QCOMPARE(loader_lines, std::vector<std::string>{"$.DL\r"});
    // Three steps of 12287 bytes, each with its speed and progress on screen.
    QCOMPARE(std::count(rig.watch.values.begin(), rig.watch.values.end(), 12287), 1);
    QCOMPARE(std::count(rig.watch.values.begin(), rig.watch.values.end(), 36861), 1);
    QVERIFY(rig.watch.speeds.last().endsWith("Kb/seg"));
    QCOMPARE(rig.page.Progress()->value(), 40000);
    QCOMPARE(rig.page.StatusValue(1)->text(), QString("7FE09C3F"));  // the last byte's address

    // End of programming, then the verification query and its answer.
    port_.Receive(loader_lines[0]);
    QCOMPARE(port_.written.back(), AppendCommandChecksum("%DL?"));
    QCOMPARE(rig.session.firmware_upload.FirmwarePhase(), 2);
    port_.Receive("$.DL\r");
    QCOMPARE(host_.dialogs.LastText(), std::string("¡ Actualización completada con éxito !"));
    QCOMPARE(rig.page.StatusValue(0)->text(), QString());
    QCOMPARE(rig.page.Progress()->value(), 0);
    QVERIFY(rig.page.Log()->toPlainText().contains("Cerrando LPT1"));
  }

  void ALineDeliveredAtARefreshPointWaitsForTheEndOfTheDataPhase() {
    UploadRig rig(host_, port_);
    // Serial data handled by the window host at a refresh point: the link is entered again.
    rig.watch.at_second_step = [&] { port_.Receive("$.DL\r"); };
    port_.written.clear();
    OperationContext ctx = rig.session.Context();
    rig.session.firmware_upload.Start(UploadRequestFromSettings(rig.session.settings,
                                                                std::vector<std::uint8_t>(30000, 0x5A)),
                                      ctx);
    rig.loader.Listen(sim::LoaderJob{"DL", 0x7FE00000, 30000, static_cast<std::uint16_t>((30000 * 0x5A) & 0xFFFF)});
    port_.Receive("$.DL\r");
    // The whole image went out once, and the early line then counted as the end of programming.
    QCOMPARE(rig.loader.stats().bytes_taken, 30000u);
    QCOMPARE(rig.session.firmware_upload.FirmwarePhase(), 2);
    QCOMPARE(port_.written.back(), AppendCommandChecksum("%DL?"));
  }

  void WithoutProgressTheLabelsStayEmptyButTheWindowIsStillServed() {
    UploadRig rig(host_, port_);
    rig.page.ShowProgress()->click();
    QVERIFY(!rig.session.settings.Progreso);
    OperationContext ctx = rig.session.Context();
    rig.session.firmware_upload.Start(UploadRequestFromSettings(rig.session.settings,
                                                                std::vector<std::uint8_t>(30000, 1)),
                                      ctx);
    rig.loader.Listen(sim::LoaderJob{"DL", 0x7FE00000, 30000, static_cast<std::uint16_t>(30000 & 0xFFFF)});
    rig.watch.values.clear();
    rig.watch.speeds.clear();
    port_.Receive("$.DL\r");
    // Refresh points at 12287 and 24574 (and the opening's), all with the bar still at 0.
    QVERIFY(rig.watch.values.size() >= 2);
    for (int v : rig.watch.values) QCOMPARE(v, 0);
    for (const auto& speed : rig.watch.speeds) QVERIFY(speed.isEmpty());
    QCOMPARE(rig.page.Progress()->value(), 30000);  // then straight to the count
    QCOMPARE(rig.page.StatusValue(3)->text(), QString());
  }

  void KeepAliveHandlesPendingEventsAtARefreshPoint() {
    bool timer_ran = false;
    QTimer::singleShot(0, this, [&] { timer_ran = true; });
    WindowKeepAlive keep_alive;
    keep_alive.ShowProgressNow();
    QVERIFY(timer_ran);
  }
};

QTEST_MAIN(FirmwarePageTest)
#include "test_firmware_page.moc"

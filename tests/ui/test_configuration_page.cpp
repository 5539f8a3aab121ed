// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include "session/session.h"
#include "shell/configuration.h"
#include "sim/demo_tables.h"
#include "support/fake_host.h"
#include "support/fake_serial_port.h"
#include "ui/configuration_page.h"

using namespace tevarro;

// Operates the widgets of the configuration page against a session on a fake host and checks that
// what is typed or chosen reaches the settings, and that settings changed elsewhere come back to
// the page. Each test starts its own session before building the page on it. They share one host_,
// and with it a directory, so a settings file written by one test is still there for the next.
class ConfigurationPageTest : public QObject {
  Q_OBJECT

  testing::FakeHost host_;

  HostServices Host() { return host_.Services(); }

 private Q_SLOTS:
  void TypedTextIsFilteredAsItIsTyped() {
    Session session(Host(), host_.dir.str());
    session.Start(OfflineStart());
    ConfigurationPage page(session, session.configuration);
    page.show();

    // The text is corrected while it changes, so clearing the field already brings the default
    // back, with no need to leave it.
    QLineEdit* lnb = page.LnbLowField();
    lnb->clear();
    QCOMPARE(lnb->text(), QString("9750"));  // an emptied field gets its default at once
    // Selecting first makes the first key replace the old text instead of adding to it.
    lnb->selectAll();
    QTest::keyClicks(lnb, "9a75x0");
    QCOMPARE(lnb->text(), QString("9750"));
    QCOMPARE(session.settings.LnbLow, std::string("9750"));

    QLineEdit* trap = page.Combo(ConfigList::TrapAddress)->lineEdit();
    trap->selectAll();
    // Hex digits are kept and turned to upper case; G and z are dropped, which leaves C0010003.
    QTest::keyClicks(trap, "c001G0z003");
    QCOMPARE(trap->text(), QString("C0010003"));
    // Raising the signal by name stands in for leaving the field. Only then is the last digit
    // cleared, giving C0010000; doing so during typing would change the text under the user.
    QMetaObject::invokeMethod(trap, "editingFinished");
    QCOMPARE(trap->text(), QString("C0010000"));
    QCOMPARE(session.settings.TrapAdr, std::string("C0010000"));
  }

  void EqualSatelliteNamesFallBackToAAndB() {
    Session session(Host(), host_.dir.str());
    session.Start(OfflineStart());
    ConfigurationPage page(session, session.configuration);
    QLineEdit* a = page.SatelliteNameField(false);
    QLineEdit* b = page.SatelliteNameField(true);
    b->setText("Astra");
    // The clash arises with the second field, yet both are reset, so the names differ again
    // whichever was typed last.
    a->setText("Astra");
    QCOMPARE(a->text(), QString("A"));
    QCOMPARE(b->text(), QString("B"));
  }

  void PortsShowTheirMakerAndATypedPathIsOpened() {
    testing::FakeSerialPort port;
    port.open = false;
    // The list holds one port with its description: the box must show the path, and a label beside
    // it the maker.
    port.ports = {{"/dev/ttyUSB0", "FTDI FT232R USB UART"}};
    Session session(host_.Services(&port), host_.dir.str());
    session.Start();
    ConfigurationPage page(session, session.configuration);
    QComboBox* ports = page.Combo(ConfigList::SerialPorts);
    QCOMPARE(ports->currentText(), QString("/dev/ttyUSB0"));
    QVERIFY(page.findChildren<QLabel*>().end() !=
            std::find_if(page.findChildren<QLabel*>().begin(), page.findChildren<QLabel*>().end(),
                         [](QLabel* l) { return l->text() == "FTDI FT232R USB UART"; }));
    // Closed again, so that the open port checked below can only come from pressing Return.
    port.open = false;
    ports->lineEdit()->setText("/dev/pts/3");
    QTest::keyClick(ports->lineEdit(), Qt::Key_Return);
    QVERIFY(port.open);
    QCOMPARE(port.parameters.port_name, std::string("/dev/pts/3"));
    // The typed path is not among the listed ports but must stay in the box.
    QCOMPARE(ports->currentText(), QString("/dev/pts/3"));
  }

  void ChoicesTakeEffectAndDefaultsComeBack() {
    Session session(Host(), host_.dir.str());
    session.Start(OfflineStart());
    ConfigurationPage page(session, session.configuration);
    QComboBox* channels = page.Combo(ConfigList::ChannelCount);
    channels->setCurrentIndex(1);
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the test
    // emits it itself.
    Q_EMIT channels->activated(1);
    QCOMPARE(session.settings.ChannelRowCount, 2003);

    // The bar and the number beside it edit one setting and follow each other.
    page.Slider(TrackBarId::RetardoBusy)->setValue(650);
    // Moving the bar alone must store the value and update the number beside it.
    QCOMPARE(session.settings.RetardoBusy, std::int64_t(650));
    QCOMPARE(page.SliderValue(TrackBarId::RetardoBusy)->value(), 650);
    QSpinBox* between_bytes = page.SliderValue(TrackBarId::RetardoEntreBytes);
    QCOMPARE(between_bytes->maximum(), 10000);
    between_bytes->setValue(1234);
    QCOMPARE(session.settings.RetardoEntreBytes, std::int64_t(1234));
    QCOMPARE(page.Slider(TrackBarId::RetardoEntreBytes)->value(), 1234);
    // The spin box cuts 20000 down to its maximum, so the setting and the bar both receive 10000.
    between_bytes->setValue(20000);
    QCOMPARE(session.settings.RetardoEntreBytes, std::int64_t(10000));
    QCOMPARE(page.Slider(TrackBarId::RetardoEntreBytes)->value(), 10000);

    QComboBox* speed = page.Combo(ConfigList::Speed);
    speed->setCurrentIndex(10);
    Q_EMIT speed->activated(10);
    QCOMPARE(session.configuration.serial_parameters().baud, 56000);

    // The defaults ask first, listing what they change; Cancel changes nothing.
    QString listed;
    // The question blocks inside click() until it is answered, so the answer is queued first and
    // runs in the question's own event loop. The timer fires once, so answer() is needed before
    // each click that opens a question.
    auto answer = [&page, &listed](QMessageBox::StandardButton button) {
      QTimer::singleShot(0, &page, [&page, &listed, button] {
        QMessageBox* question = page.DefaultsQuestion();
        if (question == nullptr) return;
        // The text is copied before the button is pressed, while the question is still open.
        listed = question->informativeText();
        question->button(button)->click();
      });
    };
    // Kept so that the check after Cancel can show that the width did not move.
    const int capture_width = session.settings.CaptureWidth;
    answer(QMessageBox::Cancel);
    page.DefaultsButton()->click();
    QVERIFY(listed.contains("Velocidad : de 56000 a 9600"));
    QVERIFY(listed.contains("Retardo Busy : de 650 ms a 500 ms"));
    QVERIFY(listed.contains("Retardo entre bytes : de 10000 ciclos a 0 ciclos"));
    QVERIFY2(listed.contains("Tamaño de la imagen capturada : de 720 x 576 a 528 x 576"), qPrintable(listed));
    QVERIFY(!listed.contains("canales"));  // already at its default
    QCOMPARE(session.configuration.serial_parameters().baud, 56000);
    QCOMPARE(session.settings.RetardoBusy, std::int64_t(650));
    QCOMPARE(session.settings.CaptureWidth, capture_width);
    QCOMPARE(page.SliderValue(TrackBarId::RetardoBusy)->value(), 650);

    answer(QMessageBox::Ok);
    page.DefaultsButton()->click();
    // After Ok the widgets must follow the settings, so the checks read both.
    QCOMPARE(speed->currentText(), QString("9600"));
    QCOMPARE(session.settings.RetardoBusy, std::int64_t(500));
    QCOMPARE(page.Slider(TrackBarId::RetardoBusy)->value(), 500);
    QCOMPARE(channels->currentText(), QString("2000"));
    QCOMPARE(session.settings.CaptureWidth, 528);
    QCOMPARE(page.SliderValue(TrackBarId::RetardoBusy)->value(), 500);
    // Once every value is its default there is nothing to ask.
    page.DefaultsButton()->click();
    // No answer was queued for this click: the notice goes through the host's dialogs and does not
    // open the question.
    QVERIFY(host_.dialogs.LastText().find("ya los de por defecto") != std::string::npos);
  }

  void TheDebugLinkDrainIsACheckBoxOfOurOwnSavedUnderItsKey() {
    Session session(Host(), host_.dir.str());
    session.Start(OfflineStart());
    ConfigurationPage page(session, session.configuration);
    QCheckBox* box = nullptr;
    // The box is found by its caption, so a changed wording must be changed here too.
    for (QCheckBox* b : page.findChildren<QCheckBox*>())
      if (b->text() == QString::fromUtf8("Vaciar el enlace antes de cada petición")) box = b;
    QVERIFY(box != nullptr);
    QVERIFY(!box->isChecked());  // by default the link drains only when its state is unknown
    box->click();
    QVERIFY(session.settings.VaciarEnlaceJtag);
    // SaveSettings returns an error text, and an empty one means success.
    QVERIFY(session.configuration.SaveSettings().empty());
    QVERIFY(testing::ReadFileBytes(host_.dir.path() / "Tevarro.ini").find("VaciarEnlaceJtag=1") != std::string::npos);
    box->click();
    QVERIFY(!session.settings.VaciarEnlaceJtag);
  }

  void TablePositionsSetByATableLoadShowWhenThePageComesBack() {
    Session session(Host(), host_.dir.str());
    StartOptions offline;
    // Only the serial port is left out of the start; this test needs none.
    offline.open_serial_port = false;
    session.Start(offline);
    ConfigurationPage page(session, session.configuration);
    page.show();
    QCOMPARE(page.Combo(ConfigList::TcsPosition)->currentText(), QString("00000"));
    page.hide();  // the user goes to "Sintonización" and loads a table image there
    auto image = sim::DemoFlashTableImage();
    testing::WriteFileBytes(host_.dir.str() + "demo.rcs", std::string(image.begin(), image.end()));
    // Loading finds where the two tables lie in the image and stores their positions in the
    // settings while the page is hidden.
    QVERIFY(session.tuning_tab.LoadFile(host_.dir.str() + "demo.rcs", kLoadFlashFilter));
    QCOMPARE(session.settings.TCS, 3);
    QCOMPARE(session.settings.TPT, 4);
    page.show();
    // The box shows the stored 3 as 30000. The page has to read the settings again when it is
    // shown, or the 00000 from before would remain.
    QCOMPARE(page.Combo(ConfigList::TcsPosition)->currentText(), QString("30000"));
    QCOMPARE(page.Combo(ConfigList::TptPosition)->currentText(), QString("40000"));
  }
};

QTEST_MAIN(ConfigurationPageTest)
#include "test_configuration_page.moc"

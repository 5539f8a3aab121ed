// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <filesystem>

#include "session/session.h"
#include "sim/simulated_decoder.h"
#include "sim/simulated_trap.h"
#include "support/fake_host.h"
#include "support/simulated_cable_session.h"
#include "ui/jtag_page.h"
#include "ui/main_window.h"
#include <QTabWidget>
#include "ui/log_view_widget.h"

using namespace tevarro;

// Drives the JTAG page, and in one test the whole main window, against a simulated decoder. Each
// test builds its own rig, so settings, memories and dialog answers never carry over to the next.
// The widgets are worked as a user would work them, and the outcome is read from the labels and
// log, the recorded dialogs, the session's settings and the decoder's memories. Dialog answers and
// faults have to be set before the click that meets them. The rig is declared ahead of the page or
// window built on its session, so it is destroyed after it.
class JtagPageTest : public QObject {
  Q_OBJECT

  using Rig = testing::SimulatedCableSession;

 private Q_SLOTS:
  void CaptionsComeFromTheCatalogue() {
    Rig rig;
    JtagPage page(*rig.session);
    QCOMPARE(page.ButtonAt(JtagPage::kIdentify)->text(), QString("Código de la CPU"));
    QCOMPARE(page.ButtonAt(JtagPage::kEraseChip)->text(), QString("Borrar Chip"));
    QCOMPARE(page.ButtonAt(JtagPage::kReceive)->text(), QString("Recibir"));
    QCOMPARE(page.ButtonAt(JtagPage::kSend)->text(), QString("Enviar"));
    QCOMPARE(page.SourceAt(3)->text(), QString("Eeprom"));
    QCOMPARE(page.EraseMethodAt(1)->text(), QString("Con un solo comando"));
    QVERIFY(page.EraseMethodAt(1)->isChecked());
    QCOMPARE(page.AddressField()->currentText(), QString("7FE00000"));
    QCOMPARE(page.LengthField()->currentText(), QString("50000"));
    QVERIFY(page.SourceAt(4)->isChecked());
  }

  void IdentifyLogsTheProcessorAndGivesTheTabsBack() {
    Rig rig;
    JtagPage page(*rig.session);
    // The log is read straight after the click with no wait in between, so the whole operation has
    // to finish inside it, including giving back the work tabs.
    QTest::mouseClick(page.ButtonAt(JtagPage::kIdentify), Qt::LeftButton);
    const QString log = page.Log()->toPlainText();
    QVERIFY(log.contains("Código de la CPU (IDCODE) : 2D4CD041\nTipo de CPU : STi5510"));
    QVERIFY(log.endsWith("Cerrando LPT1"));
    QVERIFY(rig.session->work_tabs.Enabled());
    QVERIFY(rig.host.dialogs.shown.empty());
  }

  void EraseChipByBlocksAfterTheWarning() {
    Rig rig;
    JtagPage page(*rig.session);
    page.show();
    QLineEdit* address = page.AddressField()->lineEdit();
    address->selectAll();
    // Nine characters are typed and eight remain: the space is dropped at once, while the odd last
    // digit stays until the field loses focus.
    QTest::keyClicks(address, "6000 0003");  // a space and a misaligned address
    QCOMPARE(address->text(), QString("60000003"));
    page.EraseMethodAt(0)->click();
    QVERIFY(rig.session->jtag.erase_method == EraseMethod::ByBlocks);
    // Leaving the field aligns the address.
    QFocusEvent leave(QEvent::FocusOut);
    // Sent straight to the line edit, so the check does not depend on the window system really
    // moving the focus. 60000003 then becomes 60000000, the address the erase below starts from.
    QApplication::sendEvent(address, &leave);
    QCOMPARE(address->text(), QString("60000000"));
    // Must be set before the click, since the warning is raised and answered while the click is
    // still running.
    rig.host.dialogs.warning_answer = true;
    QTest::mouseClick(page.ButtonAt(JtagPage::kEraseChip), Qt::LeftButton);
    // The warning, and the end said when it comes.
    QCOMPARE(rig.host.dialogs.shown.size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(rig.host.dialogs.shown[1].text),
             QString("Borrado terminado: flash 2 (AM29LV400BB), 60000000–6007FFFF."));
    // 60070000 starts the last 64 KiB of the range ending at 6007FFFF, so this entry shows that
    // the erase went block by block up to the end.
    QVERIFY(page.Log()->toPlainText().contains("Borrando bloque : 60070000"));
    const auto flash2 = rig.decoder.MemoriesSnapshot().flash2;
    QVERIFY(std::all_of(flash2.begin(), flash2.end(), [](std::uint8_t b) { return b == 0xFF; }));
    QVERIFY(rig.session->work_tabs.Enabled());
  }

  // Choosing a source rewrites the address and length fields and also updates the session's
  // settings, so the page and the settings agree before anything is received.
  void ChoosingASourceFillsItsPresets() {
    Rig rig;
    JtagPage page(*rig.session);
    page.SourceAt(2)->click();
    QCOMPARE(page.AddressField()->currentText(), QString("C00D0000"));
    QCOMPARE(page.LengthField()->currentText(), QString("98000"));
    QVERIFY(rig.session->settings.UsarFirmJtagImagen);
    page.SourceAt(1)->click();
    QCOMPARE(page.AddressField()->currentText(), QString("60000000"));
    page.SourceAt(0)->click();
    QCOMPARE(page.AddressField()->currentText(), QString("401289A0"));
    QCOMPARE(page.LengthField()->currentText(), QString("7600"));
  }

  void ReceivingShowsTheDataOnItsPage() {
    Rig rig;
    rig.session->settings.WStartBits = 64;
    TForm1 window(*rig.session);
    JtagPage* page = window.JtagView();
    window.Pages()->setCurrentIndex(kPageFirmwareJtag);
    page->SourceAt(0)->click();
    QTest::mouseClick(page->ButtonAt(JtagPage::kReceive), Qt::LeftButton);
    QCOMPARE(window.Pages()->currentIndex(), int(kPageTuning));
    QCOMPARE(rig.session->tuning_tables.Channel(1).fields[kName], std::string("Canal Uno"));
    QCOMPARE(rig.host.dialogs.LastText(), std::string("¡ Firmware leído con éxito !"));

    // The first receive moved the window to the tuning page. Going back gives the second receive
    // its own page change to show.
    window.Pages()->setCurrentIndex(kPageFirmwareJtag);
    page->SourceAt(3)->click();
    QTest::mouseClick(page->ButtonAt(JtagPage::kReceive), Qt::LeftButton);
    QCOMPARE(window.Pages()->currentIndex(), int(kPageEeprom));
    QVERIFY(page->StatusValue(0)->text().isEmpty());  // the status is cleared at the end
  }

  void ReadTwiceAndTheMessagesSpeakTheChosenLanguage() {
    Rig rig;
    rig.session->settings.WStartBits = 64;
    rig.session->configuration.ChooseLanguage(1);  // English
    rig.host.dialogs.catalogue = &rig.session->catalogue;
    JtagPage page(*rig.session);
    page.Retranslate();
    QCOMPARE(page.ReadTwice()->text(), QString("Read twice and compare"));
    QCOMPARE(page.ButtonAt(JtagPage::kReceive)->text(), QString("Receive"));

    page.SourceAt(4)->click();  // "Archivo"
    page.AddressField()->setEditText("7FE00000");
    page.LengthField()->setEditText("1000");
    const std::string path = (rig.host.dir.path() / "twice.bin").string();
    rig.decoder.jtag_target().faults.bit_flips_on_read = 2;
    page.ReadTwice()->setChecked(true);
    rig.host.dialogs.next_save = FileChoice{path, 1};
    QTest::mouseClick(page.ButtonAt(JtagPage::kReceive), Qt::LeftButton);
    // rfind with position 0 matches only at the start of the text. The last two address digits are
    // left open, so a first difference anywhere from 7FE00000 to 7FE000FF passes.
    QVERIFY(rig.host.dialogs.LastText().rfind("The two reads differ: 2 bytes, the first at 7FE000", 0) == 0);
    // A failed comparison must leave no file behind. This also ensures that the file found after
    // the single read below was written by that read.
    QVERIFY(!std::filesystem::exists(path));
    QVERIFY(page.Log()->toPlainText().contains("The two reads differ"));

    // One read takes what comes: the flipped bytes go to the file unnoticed.
    rig.decoder.jtag_target().faults.bit_flips_on_read = 2;
    page.ReadTwice()->setChecked(false);
    rig.host.dialogs.next_save = FileChoice{path, 1};
    QTest::mouseClick(page.ButtonAt(JtagPage::kReceive), Qt::LeftButton);
    QVERIFY(std::filesystem::exists(path));

    // A refused chip file: the reason inside the refusal is in the same language as its frame.
    testing::WriteFileBytes(rig.host.dir.path() / "AM29LV400BB.ini", "[AM29LV400BB]\nNumBlocks=0\n");
    // The definition is loaded after the file is written. The refusal is looked for only after the
    // receive from source 1, when the block count of 0 falls outside 1 to 1024.
    rig.session->configuration.LoadFlashDefinition(2);
    page.SourceAt(1)->click();
    QTest::mouseClick(page.ButtonAt(JtagPage::kReceive), Qt::LeftButton);
    QCOMPARE(rig.host.dialogs.LastText(),
             std::string("The flash chip file AM29LV400BB.ini is not used: NumBlocks=0 must lie between 1 and 1024. "
                         "Correct it or choose another flash type on the configuration page."));
    // The refused operation has to give the tabs back too, or the user would be locked out after
    // the message.
    QVERIFY(rig.session->work_tabs.Enabled());
  }

  // Fills the display by hand, with no operation running; the labels are checked only after
  // Changed. An error count of zero reads "0", while a cleared display leaves the speed blank.
  void TheStatusIsWordedFromItsNumbers() {
    Rig rig;
    JtagPage page(*rig.session);
    JtagDisplay& d = rig.session->jtag.display;
    d.task = Key::TaskRead;
    d.address = 0x7FE00100;
    d.errors = 0;
    d.speed = 12.5;
    d.seconds_left = 7;
    d.Changed();
    QCOMPARE(page.StatusValue(0)->text(), QString("Recibe"));
    QCOMPARE(page.StatusValue(1)->text(), QString("7FE00100"));
    QCOMPARE(page.StatusValue(2)->text(), QString("0"));
    // One unit on every page, with the language's decimal separator.
    QCOMPARE(page.StatusValue(3)->text(), QString("12,50 KB/s"));
    QCOMPARE(page.StatusValue(4)->text(), QString("7 seg"));
    d.Clear();
    d.Changed();
    QVERIFY(page.StatusValue(3)->text().isEmpty());
  }
};

// QTEST_MAIN creates the application object that widgets need before the tests run. The class has
// Q_OBJECT in a source file, so its moc file is included after it; without that the meta-object
// would be undefined at link time.
QTEST_MAIN(JtagPageTest)
#include "test_jtag_page.moc"

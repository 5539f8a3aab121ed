// SPDX-License-Identifier: GPL-3.0-or-later
// "Copia de seguridad..." and "Restaurar copia..." on the JTAG page, on the simulated decoder's
// cable, and the restore's confirmation dialog: the plan row by row, Cancel the default.
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <filesystem>

#include "support/simulated_cable_session.h"
#include "ui/jtag_page.h"
#include "ui/qt_decisions.h"
#include "ui/restore_confirm_dialog.h"

using namespace tevarro;

// Drives the page's backup and restore buttons' actions against a simulated decoder, then the real
// confirmation dialog by itself. The first test uses a scripted answer in place of the dialog and
// judges the restore by the decoder's memory. The second builds a plan by hand and answers the
// dialog from a timer, once with each button.
class WorkshopActionsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void TheJtagPageBacksUpAndRestoresWithItsTwoActions() {
    testing::SimulatedCableSession rig;
    Session& s = *rig.session;
    JtagPage page(s);
    QCOMPARE(page.BackupButton()->text(), QString::fromUtf8("Copia de seguridad..."));
    QCOMPARE(page.RestoreButton()->text(), QString::fromUtf8("Restaurar copia..."));

    testing::TempDir work;
    const QString set = QString::fromStdString(work.str() + "set");
    page.BackupInto(set);
    QVERIFY(std::filesystem::exists(set.toStdString() + "/SHA256SUMS"));
    QCOMPARE(s.backup.last_result().outcome, Outcome::Done);

    // One flipped bit is enough to make flash 2 differ from the set, so the restore has exactly
    // one range to ask about.
    rig.decoder.WithMemories([](sim::DecoderMemories& m) { m.flash2[0x10] ^= 0x01; });
    rig.host.decisions.restore_answer = true;
    page.RestoreFrom(set);
    QCOMPARE(rig.host.decisions.restores_asked.size(), std::size_t{1});
    QCOMPARE(rig.host.decisions.restores_asked[0].rows.size(), std::size_t{1});
    const std::string flash2 = testing::ReadFileBytes(set.toStdString() + "/flash2.bin");
    // The set's own file is the reference, so this holds only if the flipped bit was really
    // written back.
    QVERIFY(rig.decoder.MemoriesSnapshot().flash2 == std::vector<std::uint8_t>(flash2.begin(), flash2.end()));
    QVERIFY(!s.busy.Held());
  }

  void TheConfirmationListsEveryRangeAndDefaultsToCancel() {
    RestoreConfirmation plan;
    plan.text = Message(OwnText::RestoreConfirm, {"2", "65552", "/backups/a"});
    // The figures agree with the texts: 0x10 + 0x10000 is 65552 bytes, and a range ends at start +
    // length - 1, so 0x120 + 0x10 - 1 gives 12F.
    plan.writes = {{"eeprom", 0x120, 0x10}, {"flash1", 0x7FE10000, 0x10000}};
    plan.rows = {Message(OwnText::RestorePlanRow, {"eeprom", "120", "12F", "16"}),
                 Message(OwnText::RestorePlanRow, {"flash1", "7FE10000", "7FE1FFFF", "65536"})};
    MessageCatalogue english;
    english.SetLocale("en");
    for (bool accept : {false, true}) {
      QtDecisions decisions;
      decisions.SetCatalogue(&english);
      QStringList rows;
      QString heading;
      bool cancel_default = false;
      // ConfirmRestore does not return until the dialog is answered, so the answer is queued first
      // and runs in the dialog's own event loop.
      QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<RestoreConfirmDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        heading = dialog->Heading()->text();
        for (int i = 0; i < dialog->List()->count(); ++i) rows << dialog->List()->item(i)->text();
        auto* box = dialog->findChild<QDialogButtonBox*>();
        // Read before the click below, which ends the dialog.
        cancel_default = box->button(QDialogButtonBox::Cancel)->isDefault();
        box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
      });
      QCOMPARE(decisions.ConfirmRestore(plan), accept);
      QVERIFY(heading.startsWith("2 range(s), 65552 bytes in all"));
      QCOMPARE(rows, (QStringList{QString::fromUtf8("eeprom  120–12F  16 bytes"),
                                  QString::fromUtf8("flash1  7FE10000–7FE1FFFF  65536 bytes")}));
      QVERIFY(cancel_default);
    }
  }
};

QTEST_MAIN(WorkshopActionsTest)
#include "test_workshop_actions.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The window's answers to an operation's questions: the failing block's Abort, Retry and Ignore
// box and the chip-erase warning, in the window's language, with the safe button as the default.
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <QTreeWidget>

#include "shell/message_catalogue.h"
#include "ui/qt_decisions.h"
#include "ui/qt_dialogs.h"
#include "ui/section_chooser_dialog.h"

using namespace tevarro;

namespace {

struct Seen {
  QString text;
  QList<QMessageBox::StandardButton> buttons;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
};

// Answers the next box with answer, noting what it showed.
void Answer(QMessageBox::StandardButton answer, Seen& seen) {
  QTimer::singleShot(0, [answer, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen.text = box->text();
    for (QAbstractButton* b : box->buttons()) seen.buttons << box->standardButton(b);
    if (box->defaultButton() != nullptr) seen.default_button = box->standardButton(box->defaultButton());
    box->button(answer)->click();
  });
}

}  // namespace

class QtDecisionsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void AFailingBlockIsAskedWithItsThreeAnswers() {
    QtDecisions decisions;
    BlockFailure failure;
    failure.text = Message(Key::VerificationFailed);
    for (auto [button, answer] : {std::pair{QMessageBox::Abort, AbortRetryIgnore::Abort},
                                  {QMessageBox::Retry, AbortRetryIgnore::Retry},
                                  {QMessageBox::Ignore, AbortRetryIgnore::Ignore}}) {
      Seen seen;
      Answer(button, seen);
      QCOMPARE(decisions.OnBlockFailure(failure), answer);
      QCOMPARE(seen.text, QString::fromUtf8("Error en la verificación."));
      QCOMPARE(seen.buttons.size(), 3);
      QCOMPARE(seen.default_button, QMessageBox::Retry);
    }
  }

  // The offer to open a file in the format that reads it: Yes by default, Escape declines.
  void TheFormatOfferDefaultsToYesAndEscapeDeclines() {
    MessageCatalogue english;
    english.SetLocale("en");
    QtDecisions decisions;
    decisions.SetCatalogue(&english);
    FormatFallback fallback;
    fallback.text = Message(OwnText::OpenAsOtherFormat, {"dump.bin", "Tevarro text file (TXT)", "Invalid EEPROM file!",
                                                         "Binary file (BIN)"});
    Seen seen;
    Answer(QMessageBox::Yes, seen);
    QVERIFY(decisions.OpenAsOtherFormat(fallback));
    QCOMPARE(seen.default_button, QMessageBox::Yes);
    QCOMPARE(seen.text, QString::fromUtf8("\"dump.bin\" cannot be read as Tevarro text file (TXT):\nInvalid EEPROM "
                                          "file!\n\nIt reads as Binary file (BIN). Open it that way?"));
    QTimer::singleShot(0, [] {
      if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
    });
    QVERIFY(!decisions.OpenAsOtherFormat(fallback));
  }

  // The verify's one closing box (an information or error box) goes with Escape.
  void TheVerifySummaryBoxClosesWithEscape() {
    QtDialogs dialogs;
    const Message summary = Message(Key::VerifyCompleted) + "\n\r" + Message(OwnText::VerifySummaryOneDiffers, {"230"});
    for (bool error : {false, true}) {
      bool seen = false;
      QTimer::singleShot(0, [&seen] {
        if (QWidget* box = QApplication::activeModalWidget()) {
          seen = true;
          QTest::keyClick(box, Qt::Key_Escape);
        }
      });
      if (error) {
        dialogs.ShowError(summary);
      } else {
        dialogs.ShowInformation(summary);
      }
      QVERIFY(seen);
      QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
  }

  void TheChipEraseWarningDefaultsToCancelAndSpeaksTheCatalogue() {
    MessageCatalogue english;
    english.SetLocale("en");
    english.SetText(Key::Attention, "W A R N I N G !");
    QtDecisions decisions;
    decisions.SetCatalogue(&english);
    ChipErase erase;
    erase.text = Message(Key::Attention) + "\n\n" + Message(OwnText::ChipEraseTarget, {"2", "AM29LV400BB", "60000000",
                                                                                       "6007FFFF", "512"});
    Seen seen;
    Answer(QMessageBox::Cancel, seen);
    QVERIFY(!decisions.ConfirmChipErase(erase));
    QCOMPARE(seen.default_button, QMessageBox::Cancel);
    QCOMPARE(seen.text, QString::fromUtf8("W A R N I N G !\n\nThis erases flash 2 (AM29LV400BB): 60000000–6007FFFF, 512 KiB."));
    Answer(QMessageBox::Ok, seen);
    QVERIFY(decisions.ConfirmChipErase(erase));
  }

  // The confirmation before a write, in the window's language: OK writes, Cancel (the default,
  // and Escape) writes nothing.
  void AWriteIsConfirmedWithCancelAsTheDefault() {
    MessageCatalogue english;
    english.SetLocale("en");
    QtDecisions decisions;
    decisions.SetCatalogue(&english);
    WriteSummary summary;
    summary.target = Message(OwnText::WriteTargetFlash, {"1", "AM29LV160DT"});
    summary.first_address = 0x7FE00000;
    summary.byte_count = 0x50000;
    summary.source = WriteSource::File;
    summary.source_file = "/srv/fw/bct15.bin";
    const WriteConfirmation write{summary, WriteConfirmationText(summary)};
    Seen seen;
    Answer(QMessageBox::Cancel, seen);
    QVERIFY(!decisions.ConfirmWrite(write));
    QCOMPARE(seen.default_button, QMessageBox::Cancel);
    QCOMPARE(seen.text, QString::fromUtf8("About to write to the decoder:\n\nTarget: flash 1 (AM29LV160DT)\n"
                                          "Addresses: 7FE00000–7FE4FFFF\nBytes: 327680 (0x50000)\n"
                                          "Source: the file /srv/fw/bct15.bin"));
    Answer(QMessageBox::Ok, seen);
    QVERIFY(decisions.ConfirmWrite(write));
    QTimer::singleShot(0, [] {
      if (auto* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
    });
    QVERIFY(!decisions.ConfirmWrite(write));
  }

  // Several tables of one kind in an image: the window lists them in "Secciones activas" and
  // takes the row picked there.
  void SeveralTablesAreChosenInTheSectionsDialog() {
    QtDecisions decisions;
    const std::vector<SectionChoice> rows = {{"050000", "TCS"}, {"060000", "TCS"}, {"1A0000", "TCS"}};
    int listed = 0;
    QTimer::singleShot(0, [&listed] {
      auto* chooser = qobject_cast<TForm4*>(QApplication::activeModalWidget());
      if (chooser == nullptr) return;
      listed = chooser->List()->topLevelItemCount();
      chooser->List()->setCurrentItem(chooser->List()->topLevelItem(1));
      chooser->OkButton()->click();
    });
    QCOMPARE(decisions.ChooseSection(rows), std::size_t{1});
    QCOMPARE(listed, 3);
  }
};

QTEST_MAIN(QtDecisionsTest)
#include "test_qt_decisions.moc"

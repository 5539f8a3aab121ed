// SPDX-License-Identifier: GPL-3.0-or-later
// The window's answers to an operation's questions: the failing block's Abort, Retry and Ignore
// box and the chip-erase warning, in the window's language, with the safe button as the default.
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <QTreeWidget>

#include "shell/message_catalogue.h"
#include "ui/qt_decisions.h"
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

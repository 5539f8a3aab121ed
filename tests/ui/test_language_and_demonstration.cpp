// The window in the user's language, the toolkit's own dialogs included, and a demonstration that
// says what it is.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "session/session.h"
#include "shell/safe_file.h"
#include "support/fake_host.h"
#include "support/fake_serial_port.h"
#include "ui/configuration_page.h"
#include "ui/eeprom_page.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"

using namespace tevarro;

namespace {

// The box is built but never shown; its Cancel caption is whatever translation the toolkit has
// installed at the moment of the call, so calling again after a language change gives the new
// word.
QString CancelButtonText() {
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  return box.button(QMessageBox::Cancel)->text();
}

// A message the core words by itself, in English, with no catalogue at hand: a save onto a folder.
tevarro::Message SaveOntoAFolder(const std::string& folder) {
  tevarro::Message error;
  // The path given is the folder itself, so the write cannot succeed. The returned result is
  // dropped because the test wants just the message left in error.
  tevarro::WriteFileSafely(folder, "x", error);
  return error;
}

// The text of the error box the window's dialogs show for text.
QString ShownError(tevarro::QtDialogs& dialogs, const tevarro::Message& text) {
  QString shown;
  // ShowError blocks in the box's own event loop, so the reader has to be queued before the call.
  // The zero timer fires inside that loop, copies the text and accepts the box, which lets
  // ShowError return. If the active modal widget is not a message box, shown stays empty.
  QTimer::singleShot(0, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  dialogs.ShowError(text);
  return shown;
}

QString OverwriteQuestion() {
  // The context and source text must match the toolkit's own entry exactly, or the lookup finds
  // nothing and hands back this English text. The %1 is left unfilled, and the English check
  // relies on that.
  return QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
}

}  // namespace

// Drives a real window over a session and reads back its captions, its dialogs and the hint on the
// EEPROM page. Qt Test runs the slots in order on one object, so host_ and the files written into
// its folder carry over from one test to the next, while each test builds its own session and
// window.
class LanguageAndDemonstrationTest : public QObject {
  Q_OBJECT

  testing::FakeHost host_;

  void WriteLanguages() {
    // Idioma=0 picks the entry Idioma0, so the session starts in Spanish, and index 1 of the
    // language list is English.
    testing::WriteFileBytes(host_.dir.str() + "Tevarro.ini",
                            "[TForm1]\r\nIdioma0=Castellano\r\nIdioma1=English\r\nIdioma=0\r\n");
    testing::WriteFileBytes(host_.dir.str() + "Castellano.ini", "[Castellano]\r\nLocale=es\r\n");
    testing::WriteFileBytes(host_.dir.str() + "English.ini",
                            "[English]\r\nLocale=en\r\ntraduc52=Receive\r\ntraduc47=Eeprom\r\n");
  }

 private Q_SLOTS:
  void ToolkitDialogsAndOwnTextsFollowTheChosenLanguage() {
    WriteLanguages();
    testing::FakeSerialPort port;  // the simulated decoder's pseudo-terminal, the only port listed
    port.ports = {{"/dev/pts/9", ""}};
    Session session(host_.Services(&port), host_.dir.str());
    session.Start();
    TForm1 w(session);
    w.SetDemonstration(true);
    QVERIFY(w.windowTitle().startsWith("Tevarro v4.0 (FINAL)"));
    QVERIFY(w.windowTitle().contains(QString::fromUtf8("Demostración")));
    QCOMPARE(CancelButtonText(), QString("Cancelar"));
    QVERIFY(OverwriteQuestion().contains("Desea"));  // the overwrite question, asked in Spanish
    QVERIFY(w.EepromView()->UnreadHint()->text().contains("\"Recibir\""));
    QtDialogs dialogs;
    dialogs.SetCatalogue(&session.catalogue);
    // Made once, while Spanish is active, and shown again after the switch: the same object must
    // read in the new language, so its wording has to be settled when it is shown, not when it is
    // made.
    const Message folder_error = SaveOntoAFolder(host_.dir.str());
    QVERIFY(ShownError(dialogs, folder_error).contains("es una carpeta"));
    ConfigurationPage* config = w.ConfigurationView();

    QComboBox* languages = config->Combo(ConfigList::Languages);
    QCOMPARE(languages->count(), 2);
    languages->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the test emits it to trigger the change.
    Q_EMIT languages->activated(1);
    QCOMPARE(CancelButtonText(), QString("Cancel"));
    QVERIFY(OverwriteQuestion().startsWith("%1 already exists."));
    QVERIFY(w.windowTitle().contains("Demonstration: simulated decoder"));
    QVERIFY(w.EepromView()->UnreadHint()->text().contains("\"Receive\""));
    QVERIFY(ShownError(dialogs, folder_error).contains("it is a folder"));
    bool described = false;
    for (QLabel* l : config->findChildren<QLabel*>()) described = described || l->text() == "Simulated decoder (demonstration)";
    QVERIFY(described);

    languages->setCurrentIndex(0);
    Q_EMIT languages->activated(0);
    QCOMPARE(CancelButtonText(), QString("Cancelar"));
  }

  void UnreadHintShowsOnlyWhileTheGridIsAllFf() {
    Session session(host_.Services(), host_.dir.str());
    session.Start();
    TForm1 w(session);
    w.show();
    w.activateWindow();
    QTRY_VERIFY(w.ViewsInitialised());
    QLabel* hint = w.EepromView()->UnreadHint();
    QVERIFY(hint->isVisible());
    // One cell that is not FF is enough to hide the hint; the Clear button below brings it back.
    session.eeprom_image.SetCell(0x010, "00");
    QVERIFY(!hint->isVisible());
    w.EepromView()->ButtonAt(EepromPage::kClear)->click();
    QVERIFY(hint->isVisible());
  }
};

QTEST_MAIN(LanguageAndDemonstrationTest)
#include "test_language_and_demonstration.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Work that only the window holds, on the offscreen platform: the pages' marks, the question
// before closing, loading or receiving over it (Save, Discard, Cancel each doing what it says),
// and the EEPROM image that holds nothing of the decoder's refused before it is sent.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <filesystem>

#include "session/session.h"
#include "support/simulated_cable_session.h"
#include "ui/eeprom_page.h"
#include "ui/jtag_page.h"
#include "ui/main_window.h"

using namespace tevarro;

namespace {

struct Seen {
  QString name;
  QString text;
};

// Answers the next modal box: with answer, or with Escape when answer is NoButton.
void Answer(QMessageBox::StandardButton answer, Seen& seen) {
  QTimer::singleShot(0, [answer, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen.name = box->objectName();
    seen.text = box->text();
    if (answer == QMessageBox::NoButton) {
      QTest::keyClick(box, Qt::Key_Escape);
    } else {
      box->button(answer)->click();
    }
  });
}

std::string EepromFile(std::uint8_t fill) {
  return std::string(2048, static_cast<char>(fill));
}

}  // namespace

class UnsavedWorkTest : public QObject {
  Q_OBJECT

  using Rig = testing::SimulatedCableSession;

  static QString Caption(TForm1& w, PageIndex page) { return w.Pages()->tabText(page); }

 private Q_SLOTS:
  // Right after start the image is the erased one of the start: "Enviar" says why it sends
  // nothing, over either link; once the image holds something the write is confirmed first.
  void TheNeverReadEepromIsRefused() {
    Rig rig;
    Session& s = *rig.session;
    TForm1 w(s);
    w.EepromView()->ButtonAt(EepromPage::kSend)->click();
    QCOMPARE(rig.host.dialogs.shown.size(), std::size_t{1});
    QVERIFY(rig.host.dialogs.shown[0].message.Mentions(OwnText::EepromNeverRead));
    QVERIFY(QString::fromStdString(rig.host.dialogs.shown[0].text).contains("\"Recibir\" o \"Leer Archivo...\""));
    QVERIFY(rig.host.decisions.writes_confirmed.empty());
    QVERIFY(!s.busy.Held());

    // "Borrar" after an edit leaves an all-FF image: refused with its own reason.
    s.eeprom_editor.CommitCell(0, 0, "12");
    s.eeprom_editor.ClearCommand();
    rig.host.dialogs.shown.clear();
    w.EepromView()->ButtonAt(EepromPage::kSend)->click();
    QCOMPARE(rig.host.dialogs.shown.size(), std::size_t{1});
    QVERIFY(rig.host.dialogs.shown[0].message.Mentions(OwnText::EepromAllFF));

    // JTAG "Enviar" of the EEPROM: the same image is refused, and the decoder keeps its own.
    const auto before = rig.decoder.MemoriesSnapshot().eeprom;
    w.JtagView()->SourceAt(3)->click();
    rig.host.dialogs.shown.clear();
    w.JtagView()->ButtonAt(JtagPage::kSend)->click();
    QCOMPARE(rig.host.dialogs.shown.size(), std::size_t{1});
    QVERIFY(rig.host.dialogs.shown[0].message.Mentions(OwnText::EepromAllFF));
    QVERIFY(rig.decoder.MemoriesSnapshot().eeprom == before);

    // Received over JTAG, the image is the decoder's: a send is confirmed, naming where it goes.
    w.JtagView()->ButtonAt(JtagPage::kReceive)->click();
    QVERIFY(!s.eeprom_image.IsErased());
    rig.host.decisions.write_answer = false;
    rig.host.dialogs.shown.clear();
    w.EepromView()->ButtonAt(EepromPage::kSend)->click();
    QCOMPARE(rig.host.decisions.writes_confirmed.size(), std::size_t{1});
    const WriteSummary& summary = rig.host.decisions.writes_confirmed[0].summary;
    QCOMPARE(summary.byte_count, std::uint64_t{2048});
    QCOMPARE(summary.first_address, std::uint64_t{0});
    QVERIFY(summary.source == WriteSource::ReadFromDecoder);
    QVERIFY(rig.host.decisions.writes_confirmed[0].text.Mentions(OwnText::EepromBackupFirst));
    // Declined: nothing said, nothing sent.
    QVERIFY(rig.host.dialogs.shown.empty());
    QVERIFY(!s.busy.Held());
  }

  // Alt+F4 with an edited cell asks; each answer does what it says.
  void ClosingAsksFirst() {
    for (auto answer : {QMessageBox::NoButton, QMessageBox::Cancel, QMessageBox::Discard, QMessageBox::Save}) {
      Rig rig;
      Session& s = *rig.session;
      TForm1 w(s);
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      const QString caption = Caption(w, kPageEeprom);
      s.eeprom_editor.CommitCell(0x10, 2, "5A");
      QCOMPARE(Caption(w, kPageEeprom), QString::fromUtf8("\u2022 ") + caption);
      // No mark where nothing changed.
      QVERIFY(!Caption(w, kPageTuning).startsWith(QString::fromUtf8("\u2022")));
      const std::string saved = rig.host.dir.str() + "kept.bin";
      rig.host.dialogs.next_save = FileChoice{saved, 3};
      Seen seen;
      Answer(answer, seen);
      const bool closed = w.close();
      QCOMPARE(seen.name, QString("UnsavedQuestion"));
      QVERIFY(seen.text.contains("la imagen de la EEPROM"));
      QVERIFY(seen.text.contains("¿Guardarlos antes de cerrar?"));
      const bool cancelled = answer == QMessageBox::NoButton || answer == QMessageBox::Cancel;
      QCOMPARE(closed, !cancelled);
      QCOMPARE(w.isVisible(), cancelled);
      QCOMPARE(std::filesystem::exists(saved), answer == QMessageBox::Save);
      if (answer == QMessageBox::Save) {
        QCOMPARE(int(static_cast<unsigned char>(testing::ReadFileBytes(saved)[0x102])), 0x5A);
        QVERIFY(!s.unsaved.Dirty(DataHolder::Eeprom));
      }
      if (cancelled) QCOMPARE(s.eeprom_image.Cell(0x102), std::string("5A"));
    }
    // A save dialog cancelled keeps the window open, the work with it.
    Rig rig;
    TForm1 w(*rig.session);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    rig.session->eeprom_editor.CommitCell(0, 0, "01");
    Seen seen;
    Answer(QMessageBox::Save, seen);
    QVERIFY2(!w.close(), qPrintable(seen.name));
    QVERIFY(w.isVisible());
  }

  // "Leer Archivo..." over an edited image asks; Cancel loads nothing, Discard and Save load.
  void LoadingOverEditsAsksFirst() {
    for (auto answer : {QMessageBox::Cancel, QMessageBox::Discard, QMessageBox::Save}) {
      Rig rig;
      Session& s = *rig.session;
      EepromPage page(s);
      const std::string file = rig.host.dir.str() + "file.bin";
      testing::WriteFileBytes(file, EepromFile(0x33));
      s.eeprom_editor.CommitCell(0, 0, "44");
      const std::string saved = rig.host.dir.str() + "edits.bin";
      rig.host.dialogs.next_save = FileChoice{saved, 3};
      rig.host.dialogs.next_open = FileChoice{file, 3};
      Seen seen;
      Answer(answer, seen);
      page.ButtonAt(EepromPage::kLoad)->click();
      QVERIFY(seen.text.contains("¿Guardarlos antes de cargar un archivo encima?"));
      QCOMPARE(s.eeprom_image.Cell(0), std::string(answer == QMessageBox::Cancel ? "44" : "33"));
      QCOMPARE(std::filesystem::exists(saved), answer == QMessageBox::Save);
      QCOMPARE(s.unsaved.Dirty(DataHolder::Eeprom), answer == QMessageBox::Cancel);
    }
    // Nothing unsaved: nothing asked.
    Rig rig;
    EepromPage page(*rig.session);
    const std::string file = rig.host.dir.str() + "file.bin";
    testing::WriteFileBytes(file, EepromFile(0x21));
    rig.host.dialogs.next_open = FileChoice{file, 3};
    page.ButtonAt(EepromPage::kLoad)->click();
    QCOMPARE(rig.session->eeprom_image.Cell(0), std::string("21"));
    // A loaded file is no unsaved work.
    QVERIFY(!rig.session->unsaved.Dirty(DataHolder::Eeprom));
  }

  // A JTAG receive into the tables or the grid over edits asks; the picture it captures is work
  // of its own until saved.
  void ReceivingOverEditsAsksFirst() {
    for (auto answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
      Rig rig;
      Session& s = *rig.session;
      TForm1 w(s);
      JtagPage& jtag = *w.JtagView();
      jtag.SourceAt(0)->click();  // the RAM channel table
      jtag.ButtonAt(JtagPage::kReceive)->click();
      QVERIFY(s.tuning_tables.image.TableImageLoaded);
      // Received, the tables are the decoder's.
      QVERIFY(!s.unsaved.Dirty(DataHolder::Tables));
      s.tuning_tab.SetEncryption(2, 1, 3);
      QVERIFY(s.unsaved.Dirty(DataHolder::Tables));
      QVERIFY(Caption(w, kPageTuning).startsWith(QString::fromUtf8("\u2022 ")));
      Seen seen;
      Answer(answer, seen);
      const std::size_t steps = s.tuning_tab.history().CanUndo() ? 1 : 0;
      jtag.ButtonAt(JtagPage::kReceive)->click();
      QVERIFY(seen.text.contains("las tablas de canales y transpondedores"));
      QVERIFY(seen.text.contains("¿Guardarlos antes de recibir del decodificador encima?"));
      QCOMPARE(s.unsaved.Dirty(DataHolder::Tables), answer == QMessageBox::Cancel);
      QCOMPARE(s.tuning_tab.history().CanUndo(), answer == QMessageBox::Cancel && steps == 1);
      QCOMPARE(Caption(w, kPageTuning).startsWith(QString::fromUtf8("\u2022 ")), answer == QMessageBox::Cancel);

      // The EEPROM grid: an edit, then a receive over it.
      s.eeprom_editor.CommitCell(0, 0, "99");
      jtag.SourceAt(3)->click();
      Seen eeprom_seen;
      Answer(answer, eeprom_seen);
      jtag.ButtonAt(JtagPage::kReceive)->click();
      QVERIFY(eeprom_seen.text.contains("la imagen de la EEPROM"));
      QCOMPARE(s.eeprom_image.Cell(0) == "99", answer == QMessageBox::Cancel);
      QCOMPARE(s.unsaved.Dirty(DataHolder::Eeprom), answer == QMessageBox::Cancel);
    }
    // A captured frame is marked until saved.
    Rig rig;
    Session& s = *rig.session;
    TForm1 w(s);
    w.JtagView()->SourceAt(2)->click();
    w.JtagView()->ButtonAt(JtagPage::kReceive)->click();
    QVERIFY(s.capture.HasPicture());
    QVERIFY(s.unsaved.Dirty(DataHolder::Picture));
    QVERIFY(Caption(w, kPagePicture).startsWith(QString::fromUtf8("\u2022 ")));
    rig.host.dialogs.next_save = FileChoice{rig.host.dir.str() + "frame.bmp", 1};
    s.capture.SaveDisplayedPictureAs();
    QVERIFY(!s.unsaved.Dirty(DataHolder::Picture));
    QVERIFY(!Caption(w, kPagePicture).startsWith(QString::fromUtf8("\u2022 ")));
  }
};

QTEST_MAIN(UnsavedWorkTest)
#include "test_unsaved_work.moc"

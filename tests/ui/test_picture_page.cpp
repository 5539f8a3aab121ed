// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "capture/frame_layout.h"
#include "session/session.h"
#include "sim/frame_encoder.h"
#include "support/fake_host.h"
#include "ui/picture_page.h"

using namespace tevarro;

// Exercises the picture page with the host's fake dialogs: loading a raw frame, saving it as JPEG
// and BMP, placing the picture and buttons, and a file that cannot be read. A test sets next_open
// or next_save before it clicks, since the click asks for the file name at once. Layout tests skip
// the dialogs and hand bytes straight to session.capture, whose result the page then shows.
class PicturePageTest : public QObject {
  Q_OBJECT

  testing::FakeHost host_;

  HostServices Host() { return host_.Services(); }

  // Encodes the demonstration picture at the given width and writes the bytes unchanged. The name
  // is fixed, so a second call replaces the earlier frame.
  std::string WriteFrame(int width) {
    const auto frame = sim::EncodeFrame(sim::DemoPicture(width));
    const std::string path = host_.dir.str() + "frame.bin";
    testing::WriteFileBytes(path, std::string(frame.begin(), frame.end()));
    return path;
  }

 private Q_SLOTS:
  void LoadsARawFrameAndSavesJpegAndBmp() {
    Session session(Host(), host_.dir.str());
    // The width must match the frame written below, and with the original format chosen the
    // picture is shown unscaled, 528 x 576.
    session.settings.CaptureWidth = 528;
    session.settings.Formato4_3 = false;
    session.settings.FormatoOriginal = true;
    PicturePage page(session);
    page.resize(748, 640);
    QCOMPARE(page.ReadFileButton()->text(), QString::fromStdString(session.catalogue.Text(Key::ReadFileCaption)));
    QCOMPARE(page.SaveAsButton()->text(), QString::fromStdString(session.catalogue.Text(Key::SaveAsCaption)));
    QVERIFY(!page.SaveAsButton()->isEnabled());

    host_.dialogs.next_open = FileChoice{WriteFrame(528), 1};
    QTest::mouseClick(page.ReadFileButton(), Qt::LeftButton);
    QVERIFY(page.SaveAsButton()->isEnabled());
    QCOMPARE(page.PictureLabel()->size(), QSize(528, 576));
    QCOMPARE(page.PictureLabel()->pixmap().size(), QSize(528, 576));
    // The red marker top left, as the decoder shows it.
    const QColor corner = page.PictureLabel()->pixmap().toImage().pixelColor(8, 8);
    // Two steps of slack per channel allow for rounding in the colour conversion.
    QVERIFY(qAbs(corner.red() - 180) <= 2 && qAbs(corner.green() - 16) <= 2);

    const std::string jpg = host_.dir.str() + "shot.jpg";
    host_.dialogs.next_save = FileChoice{jpg, 2};
    QTest::mouseClick(page.SaveAsButton(), Qt::LeftButton);
    QImage saved_jpg(QString::fromStdString(jpg));
    // JPEG is lossy, so its size is compared but not its pixels; the BMP below must match the
    // shown pixel exactly.
    QCOMPARE(saved_jpg.size(), QSize(528, 576));

    const std::string bmp = host_.dir.str() + "shot.bmp";
    host_.dialogs.next_save = FileChoice{bmp, 1};
    QTest::mouseClick(page.SaveAsButton(), Qt::LeftButton);
    QImage saved_bmp(QString::fromStdString(bmp), "BMP");
    QCOMPARE(saved_bmp.size(), QSize(528, 576));
    QCOMPARE(saved_bmp.pixelColor(8, 8), page.PictureLabel()->pixmap().toImage().pixelColor(8, 8));
    QVERIFY(host_.dialogs.shown.empty());
  }

  void PictureAndButtonsFollowTheLayoutRule() {
    Session session(Host(), host_.dir.str());
    PicturePage page(session);
    page.resize(1035, 640);
    // Sixteen zero bytes are far less than a frame, yet enough to make the page lay itself out,
    // which is all this test needs.
    std::vector<std::uint8_t> zeros(16, 0);
    session.settings.Formato4_3 = false;
    session.settings.Formato16_9 = true;
    session.capture.DecodeFrame(zeros.data(), zeros.size());
    const QSize pic = page.PictureLabel()->size();
    // 16:9 at 576 lines gives 576 * 16 / 9 = 1024 pixels of width.
    QCOMPARE(pic, QSize(1024, 576));
    // Centred, then raised by 13 to leave room for the buttons: x is 517 - 512 = 5 and y is 320 -
    // 288 - 13 = 19. Each half is a whole-number division, so 1035 / 2 loses its remainder.
    QCOMPARE(page.PictureLabel()->pos(), QPoint(1035 / 2 - 1024 / 2, 640 / 2 - 576 / 2 - 13));
    const QSize b = page.SaveAsButton()->size();
    QCOMPARE(page.SaveAsButton()->pos(), QPoint(1035 / 2 - b.width() / 2 + 56, 640 / 2 - b.height() / 2 + 289));
    const QSize r = page.ReadFileButton()->size();
    QCOMPARE(page.ReadFileButton()->pos(), QPoint(1035 / 2 - r.width() / 2 - 72, page.SaveAsButton()->y()));
    // Still placed after the page changes size.
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.resize(800, 700);
    QTRY_COMPARE(page.size(), QSize(800, 700));
    // The picture is now wider than the page and keeps its size, so x goes negative: 400 - 512 =
    // -112, with y at 49.
    QCOMPARE(page.PictureLabel()->pos(), QPoint(400 - 512, 350 - 288 - 13));
  }

  void WideFormatWidensTheMainWindow() {
    Session session(Host(), host_.dir.str());
    QWidget window;
    window.resize(756, 687);
    auto* page = new PicturePage(session, &window);
    session.settings.Formato4_3 = false;
    session.settings.Formato16_9 = true;
    std::vector<std::uint8_t> zeros(16, 0);
    session.capture.DecodeFrame(zeros.data(), zeros.size());
    // The parent window grows from 756 to the picture's 1024 plus 19.
    QCOMPARE(window.width(), 1043);
    QCOMPARE(page->PictureLabel()->width(), 1024);
  }

  void UnreadableFileShowsTheMessageAndKeepsSaveDisabled() {
    Session session(Host(), host_.dir.str());
    PicturePage page(session);
    // Clears earlier dialogs, so the single one counted after the click belongs to the failed
    // read. A missing file gets the same FileInUse text.
    host_.dialogs.shown.clear();
    host_.dialogs.next_open = FileChoice{host_.dir.str() + "missing.bin", 1};
    QTest::mouseClick(page.ReadFileButton(), Qt::LeftButton);
    QCOMPARE(host_.dialogs.shown.size(), std::size_t{1});
    QCOMPARE(host_.dialogs.LastText(), session.catalogue.Text(Key::FileInUse));
    QVERIFY(!page.SaveAsButton()->isEnabled());
  }
};

QTEST_MAIN(PicturePageTest)
#include "test_picture_page.moc"

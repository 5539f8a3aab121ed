// SPDX-License-Identifier: GPL-3.0-or-later
// The icon is part of every program that links the window library: each theme size is there as
// drawn (not scaled from another), and the main window carries it.
#include <QFile>
#include <QImage>
#include <QtTest>

#include "session/session.h"
#include "support/fake_host.h"
#include "ui/application_icon.h"
#include "ui/main_window.h"

using namespace tevarro;

class ApplicationIconTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void EveryThemeSizeIsLinkedIn() {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      const QString name = QStringLiteral(":/tevarro/icons/%1.png").arg(size);
      QVERIFY2(QFile::exists(name), qPrintable(name));
      const QImage image(name);
      QCOMPARE(image.size(), QSize(size, size));
      // Not an empty canvas: the drawing is there.
      QVERIFY(image.pixelColor(size / 2, size / 2).alpha() > 0);
    }
    const QIcon icon = ApplicationIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes().size(), 8);
    QCOMPARE(icon.actualSize(QSize(48, 48)), QSize(48, 48));
  }

  void TheMainWindowCarriesIt() {
    testing::FakeHost host;
    Session session(host.Services(), host.dir.str());
    session.Start();
    TForm1 window(session);
    QVERIFY(!window.windowIcon().isNull());
    QCOMPARE(window.windowIcon().availableSizes().size(), 8);
  }
};

QTEST_MAIN(ApplicationIconTest)
#include "test_application_icon.moc"

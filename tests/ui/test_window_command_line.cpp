// SPDX-License-Identifier: GPL-3.0-or-later
// tevarro's command line, read before the window toolkit starts: help, version and wrong options
// answer on a machine without a display (a package build, a remote shell).
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

class WindowCommandLineTest : public QObject {
  Q_OBJECT

  struct Run {
    int exit_code = -1;
    QString out;
    QString err;
  };

  static Run Tevarro(const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "");  // no platform plugin to fall back on
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("TEVARRO_BUILD_DIR") + "/bin/tevarro", args);
    Run run;
    if (!process.waitForFinished(30000)) return run;
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
  }

 private Q_SLOTS:
  void HelpAndVersionNeedNoDisplay() {
    const Run help = Tevarro({"--help"});
    QCOMPARE(help.exit_code, 0);
    QVERIFY(help.out.startsWith("Usage: tevarro [options]\n"));
    for (const char* option : {"--simulate", "--sim-state", "--data-dir", "--fault", "--trace-port", "--version"})
      QVERIFY2(help.out.contains(option), option);
    QCOMPARE(help.err, QString());

    const Run version = Tevarro({"--version"});
    QCOMPARE(version.exit_code, 0);
    QVERIFY2(QRegularExpression("^tevarro [0-9]+\\.[0-9]+\\.[0-9]+\n$").match(version.out).hasMatch(),
             qPrintable(version.out));
    // The toolkit's own options are taken beside ours.
    QCOMPARE(Tevarro({"-platform", "offscreen", "--version"}).exit_code, 0);
  }

  void AWrongCommandLineExitsTwoWithItsReason() {
    struct Case {
      QStringList args;
      const char* reason;
    };
    const Case cases[] = {
        {{"--frobnicate"}, "frobnicate"},
        {{"--data-dir"}, "data-dir"},
        {{"stray"}, "stray"},
        {{"--fault", "garbage"}, "--simulate"},  // a switch of a decoder that is not there
        {{"--simulate", "--fault", "melting"}, "melting"},
    };
    for (const Case& c : cases) {
      const Run run = Tevarro(c.args);
      QCOMPARE(run.exit_code, 2);
      QVERIFY2(run.err.startsWith("tevarro: ") && run.err.contains(c.reason), qPrintable(run.err));
      QCOMPARE(run.out, QString());
    }
  }
};

QTEST_GUILESS_MAIN(WindowCommandLineTest)
#include "test_window_command_line.moc"

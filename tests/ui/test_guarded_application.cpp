// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed program's application object: an error escaping an event handler is shown and the
// program goes on, where Qt alone would end it.
#include <QtTest>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/guarded_application.h"

using namespace tevarro;

namespace {

// A handler that fails the way a file read once did (an exception from the standard library).
class FailingHandler : public QObject {
 public:
  int handled = 0;
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    ++handled;
    if (handled == 1) throw std::runtime_error("basic_filebuf::underflow error reading the file: Is a directory");
    return true;
  }
};

}  // namespace

class GuardedApplicationTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void AnEscapedErrorIsShownAndTheNextEventStillArrives() {
    auto* app = static_cast<GuardedApplication*>(QCoreApplication::instance());
    std::vector<std::string> shown;
    app->SetErrorSink([&shown](const std::string& text) { shown.push_back(text); });
    FailingHandler handler;
    QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(shown.size(), std::size_t{1});
    QVERIFY(shown[0].find("Is a directory") != std::string::npos);
    QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(handler.handled, 2);
    QCOMPARE(shown.size(), std::size_t{1});
  }
};

int main(int argc, char** argv) {
  GuardedApplication app(argc, argv);
  GuardedApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_guarded_application.moc"

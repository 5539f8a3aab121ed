#include <QApplication>

#include "session/session.h"
#include "shell/data_dir.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"
#include "platform/qt_timer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tevarro::QtDialogs dialogs;
  tevarro::QtTimerFactory timers;
  tevarro::SystemClock clock;
  tevarro::HostServices host;
  host.dialogs = &dialogs;
  host.timers = &timers;
  host.clock = &clock;
  tevarro::Session session(host, tevarro::ResolveDataDir(tevarro::ProgramDir(), ""));
  tevarro::TForm1 window(session);
  dialogs.SetParent(&window);
  window.show();
  return app.exec();
}

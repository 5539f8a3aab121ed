#include <QApplication>

#include "session/session.h"
#include "shell/data_dir.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tevarro::HostServices host;
  tevarro::Session session(host, tevarro::ResolveDataDir(tevarro::ProgramDir(), ""));
  tevarro::TForm1 window(session);
  window.show();
  return app.exec();
}

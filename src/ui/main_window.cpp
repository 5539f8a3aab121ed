#include "ui/main_window.h"

#include <QTabWidget>

#include "session/session.h"

namespace tevarro {

TForm1::TForm1(Session& session, QWidget* parent) : QMainWindow(parent), session_(session) {
  setWindowTitle("Tevarro v4.0 (FINAL)");
  pages_ = new QTabWidget(this);
  setCentralWidget(pages_);
  for (int key : {47, 48, 18, 51, 128, 228, 50, 49})
    pages_->addTab(new QWidget, QString::fromStdString(session_.catalogue.Text(key)));
}

}  // namespace tevarro

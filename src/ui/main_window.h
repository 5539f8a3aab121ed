#pragma once
// TForm1: the main window with its eight pages.
#include <QMainWindow>

class QTabWidget;

namespace tevarro {

class Session;

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm1(Session& session, QWidget* parent = nullptr);

  QTabWidget* Pages() const { return pages_; }

 private:
  Session& session_;
  QTabWidget* pages_ = nullptr;
};

}  // namespace tevarro

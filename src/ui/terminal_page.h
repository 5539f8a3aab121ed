// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Terminal" page: TerminalLog above, the command line below; Enter sends the line.
#include <QWidget>

class QLineEdit;

namespace tevarro {

class Session;
class LogViewWidget;

class TerminalPage : public QWidget {
  Q_OBJECT
 public:
  TerminalPage(Session& session, QWidget* parent = nullptr);

  LogViewWidget* Log() const { return log_; }
  QLineEdit* Input() const { return input_; }

 private:
  void OnEnter();

  Session& session_;
  LogViewWidget* log_ = nullptr;
  QLineEdit* input_ = nullptr;
};

}  // namespace tevarro

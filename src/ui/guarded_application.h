// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windowed program's application object: an error escaping an event handler is shown in a
// message box and that handler is abandoned, and the program keeps running.
#include <QApplication>
#include <functional>
#include <string>

namespace tevarro {

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);

  // Where the text of an escaped error goes; by default a critical message box.
  void SetErrorSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

  bool notify(QObject* receiver, QEvent* event) override;

  // The text shown for an error that escaped.
  static std::string EscapedErrorText(const char* what);

 private:
  std::function<void(const std::string&)> sink_;
};

}  // namespace tevarro

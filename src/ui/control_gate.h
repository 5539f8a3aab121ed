// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// While an operation runs, a page's controls ignore input, but what the operation reports there
// (the status box, the log, the progress bar) stays enabled: drawn in the normal colours, and the
// log scrolls and copies. Disabling the page as a whole would grey them out with the buttons.
#include <QPointer>
#include <QWidget>
#include <vector>

namespace tevarro {

// Whether w is one of the views an operation reports in.
bool IsReportView(const QWidget* w);

class ControlGate {
 public:
  // Disables page's controls: a part of the page that holds no report view as a whole, the others
  // control by control. Controls that were disabled already are left as they are.
  void Close(QWidget* page);
  // Enables again exactly what Close disabled.
  void Open();
  bool closed() const { return closed_; }

 private:
  void CloseWithin(QWidget* container);

  bool closed_ = false;
  std::vector<QPointer<QWidget>> taken_;
};

}  // namespace tevarro

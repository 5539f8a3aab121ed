// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/control_gate.h"

#include <QProgressBar>

#include "ui/log_view_widget.h"
#include "ui/status_box.h"

namespace tevarro {

namespace {

// Closing descends only into widgets with a report view somewhere below them; another subtree is
// disabled at its root and kept in taken_, the list Open walks to give the controls back.
bool HoldsReportView(const QWidget* w) {
  return w->findChild<StatusBox*>() != nullptr || w->findChild<LogViewWidget*>() != nullptr ||
         w->findChild<QProgressBar*>() != nullptr;
}

}  // namespace

bool IsReportView(const QWidget* w) {
  return qobject_cast<const StatusBox*>(w) != nullptr || qobject_cast<const LogViewWidget*>(w) != nullptr ||
         qobject_cast<const QProgressBar*>(w) != nullptr;
}

void ControlGate::Close(QWidget* page) {
  closed_ = true;
  CloseWithin(page);
}

void ControlGate::CloseWithin(QWidget* container) {
  if (!HoldsReportView(container)) {
    // Left alone when the page had disabled it itself: opening again must not enable it.
    if (container->isEnabledTo(container->parentWidget())) {
      container->setEnabled(false);
      taken_.emplace_back(container);
    }
    return;
  }
  for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // HoldsReportView looks below a widget, not at it, so a report view has to be skipped here or
    // the recursion would disable it. Child windows keep their own state.
    if (child->isWindow() || IsReportView(child)) continue;
    CloseWithin(child);
  }
}

void ControlGate::Open() {
  // A widget destroyed since Close reads as null here.
  for (const QPointer<QWidget>& w : taken_)
    if (w) w->setEnabled(true);
  taken_.clear();
  closed_ = false;
}

}  // namespace tevarro

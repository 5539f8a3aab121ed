// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/unsaved_question.h"

#include <QMessageBox>

#include "session/session.h"

namespace tevarro {

bool KeepUnsavedWork(QWidget* parent, Session& session, const std::vector<DataHolder>& holders, Replacing what) {
  std::vector<DataHolder> dirty;
  for (DataHolder h : holders) {
    if (session.unsaved.Dirty(h)) dirty.push_back(h);
  }
  if (dirty.empty()) return true;
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(session.catalogue.Own(OwnText::UnsavedQuestionTitle)),
                  QString::fromStdString(Render(UnsavedWork::Question(dirty, what), session.catalogue)),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setObjectName("UnsavedQuestion");
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  const int answer = box.exec();
  if (answer == QMessageBox::Discard) return true;
  if (answer != QMessageBox::Save) return false;
  for (DataHolder h : dirty) {
    // A save dialog cancelled, or a write that failed, keeps the work and what would replace it waits.
    if (!session.unsaved.Save(h)) return false;
  }
  return true;
}

}  // namespace tevarro

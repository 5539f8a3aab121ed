// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log_view_widget.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

#include "shell/log_view.h"
#include "session/session.h"
#include "shell/catalogue_keys.h"
#include "shell/safe_file.h"

namespace tevarro {

LogViewWidget::LogViewWidget(Session& session, LogView& log, QWidget* parent)
    : QPlainTextEdit(parent), session_(session), log_(log) {
  setReadOnly(true);
  // Each log line is one block; no wrapping keeps long EEPROM replies on one screen line and
  // appending cheap with many thousand lines.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  for (const auto& line : log_.Lines()) AppendLine(line);
  appended_connection_ = log_.appended.Connect([this](const std::string& line) { AppendLine(line); });
  cleared_connection_ = log_.cleared.Connect([this] { clear(); });
}

LogViewWidget::~LogViewWidget() {
  log_.appended.Disconnect(appended_connection_);
  log_.cleared.Disconnect(cleared_connection_);
}

void LogViewWidget::AppendLine(const std::string& line) {
  appendPlainText(QString::fromStdString(LogLineText(line)));
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QMenu* LogViewWidget::CreatePopupMenu() {
  auto* menu = new QMenu(this);
  const auto& catalogue = session_.catalogue;
  menu->addAction(QString::fromStdString(catalogue.Text(msg::kLogSaveCaption)), this, &LogViewWidget::SaveAs);
  menu->addAction(QString::fromStdString(catalogue.Text(msg::kLogClearCaption)), this, &LogViewWidget::ClearLog);
  QAction* copy =
      menu->addAction(QString::fromStdString(catalogue.Text(msg::kLogCopyCaption)), this, &LogViewWidget::CopySelection);
  copy->setEnabled(textCursor().hasSelection());
  return menu;
}

void LogViewWidget::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreatePopupMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void LogViewWidget::SaveAs() {
  auto choice = session_.file_dialogs.Save(session_.catalogue.Text(msg::kTextFileFilter), "");
  if (!choice) return;
  std::string error;
  if (!WriteFileSafely(choice->path, log_.SaveText(), error)) session_.host.dialogs->ShowError(error);
}

void LogViewWidget::ClearLog() { log_.Clear(); }

void LogViewWidget::CopySelection() {
  QString text = textCursor().selectedText();
  // Qt marks line ends inside a selection with the paragraph separator.
  text.replace(QChar::ParagraphSeparator, '\n');
  session_.host.dialogs->SetClipboardText(text.toStdString());
}

}  // namespace tevarro

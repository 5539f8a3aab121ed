// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log_view_widget.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "shell/log_view.h"
#include "session/session.h"
#include "shell/catalogue_keys.h"
#include "shell/safe_file.h"

namespace tevarro {

// Draws the entries of a LogView as one text block each and keeps up through its signals: an
// append adds a block, a clear empties the document. A change of display options redraws every
// entry from the log, because the blocks hold only finished text. The popup menu saves and clears
// the log itself, not the drawn text.
LogViewWidget::LogViewWidget(Session& session, LogView& log, QWidget* parent)
    : QPlainTextEdit(parent), session_(session), log_(log) {
  setReadOnly(true);
  // Each log line is one block, wrapped at the view's width: a long message (a JTAG result, a
  // path) is read whole at the smallest window without scrolling sideways.
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  // Replies and commands line up in columns, as in any terminal.
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Rebuild();
  // The entry must already be stored when the signal fires, as it is found by its index. On an
  // empty log the subtraction wraps to a huge index, which AppendLine rejects.
  appended_connection_ = log_.appended.Connect([this](const LogEntry&) { AppendLine(log_.Entries().size() - 1); });
  cleared_connection_ = log_.cleared.Connect([this] { clear(); });
}

// Both callbacks capture this view, so a log that outlives it must not keep them.
LogViewWidget::~LogViewWidget() {
  log_.appended.Disconnect(appended_connection_);
  log_.cleared.Disconnect(cleared_connection_);
}

void LogViewWidget::SetDisplay(Display display) {
  display_ = display;
  Rebuild();
}

void LogViewWidget::Rebuild() {
  clear();
  for (std::size_t i = 0; i < log_.Entries().size(); ++i) AppendLine(i);
}

void LogViewWidget::AppendLine(std::size_t index) {
  if (index >= log_.Entries().size()) return;
  const LogLineInfo info = log_.Entries()[index].info;
  // Rendered in the language of the moment; lines already drawn keep theirs until the next
  // Rebuild.
  const std::string line = Render(log_.Entries()[index].text, session_.catalogue);
  std::string text;
  if (display_.timestamps && info.time_ms >= 0) text = TimeOfDayText(info.time_ms) + "  ";
  // Only received lines turn to hex; sent lines and notes stay text even with the option on.
  text += display_.hex_received && info.kind == LogLineKind::Received ? HexBytesText(line) : LogLineText(line);
  QTextCharFormat format;
  // Mid tones that read on light and dark themes alike.
  if (info.kind == LogLineKind::Sent) format.setForeground(QColor(40, 100, 210));
  else if (info.kind == LogLineKind::Note) format.setForeground(QColor(170, 110, 0));
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  // An empty document already has one block, which entry 0 fills. Three entries thus need two
  // inserts, and one more would leave a blank line on top.
  if (index > 0) cursor.insertBlock();
  cursor.insertText(QString::fromStdString(text), format);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QMenu* LogViewWidget::CreatePopupMenu() {
  auto* menu = new QMenu(this);
  const auto& catalogue = session_.catalogue;
  menu->addAction(QString::fromStdString(catalogue.Text(Key::LogSaveCaption)), this, &LogViewWidget::SaveAs);
  menu->addAction(QString::fromStdString(catalogue.Text(Key::LogClearCaption)), this, &LogViewWidget::ClearLog);
  QAction* copy =
      menu->addAction(QString::fromStdString(catalogue.Text(Key::LogCopyCaption)), this, &LogViewWidget::CopySelection);
  // Decided once as the menu is built, so each opening needs a new menu.
  copy->setEnabled(textCursor().hasSelection());
  return menu;
}

void LogViewWidget::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreatePopupMenu();
  // popup() returns at once, so the menu deletes itself on closing; otherwise each one would stay
  // until the view goes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void LogViewWidget::SaveAs() {
  auto choice = session_.file_dialogs.Save(session_.catalogue.Text(Key::TextFileFilter), "");
  if (!choice) return;
  Message error;
  if (!WriteFileSafely(choice->path, log_.SaveText(save_options_), error)) session_.host.dialogs->ShowError(error);
}

void LogViewWidget::ClearLog() { log_.Clear(); }

void LogViewWidget::CopySelection() {
  QString text = textCursor().selectedText();
  // Qt marks line ends inside a selection with the paragraph separator.
  text.replace(QChar::ParagraphSeparator, '\n');
  session_.host.dialogs->SetClipboardText(text.toStdString());
}

}  // namespace tevarro

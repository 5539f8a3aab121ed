// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The read-only view of a log (EepromLog, TerminalLog, FirmwareLog, JtagLog) with its popup menu
// "Guardar como..." / "Borrar" / "Copiar". The lines live in the core's LogView; this only draws.
#include <QPlainTextEdit>
#include <QTextCharFormat>

#include "shell/log_view.h"

class QMenu;

namespace tevarro {

class Session;
class LogView;

class LogViewWidget : public QPlainTextEdit {
  Q_OBJECT
 public:
  LogViewWidget(Session& session, LogView& log, QWidget* parent = nullptr);
  ~LogViewWidget() override;

  // The popup menu as it opens now: captions from the catalogue, "Copiar" enabled only with a
  // selection. The caller owns it.
  QMenu* CreatePopupMenu();
  // How lines are drawn: sent and received lines always in their own colours; optionally the
  // time of each line, and received lines as hex bytes.
  struct Display {
    bool timestamps = false;
    bool hex_received = false;
  };
  void SetDisplay(Display display);
  Display display() const { return display_; }
  // Extras of "Guardar como..." (none unless the page offers them).
  void SetSaveOptions(LogSaveOptions options) { save_options_ = options; }

  // The three entries' actions.
  void SaveAs();
  void ClearLog();
  void CopySelection();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void AppendLine(std::size_t index);
  void ReplaceLastLine();
  QString LineText(std::size_t index) const;
  QTextCharFormat LineFormat(std::size_t index) const;
  void Rebuild();

  Session& session_;
  LogView& log_;
  int appended_connection_ = 0;
  int repeated_connection_ = 0;
  int cleared_connection_ = 0;
  Display display_;
  LogSaveOptions save_options_;
};

}  // namespace tevarro

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The read-only view of a log (EepromLog, TerminalLog, FirmwareLog, JtagLog) with its popup menu
// "Guardar como..." / "Borrar" / "Copiar". The lines live in the core's LogView; this only draws.
#include <QPlainTextEdit>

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
  // The three entries' actions.
  void SaveAs();
  void ClearLog();
  void CopySelection();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void AppendLine(const std::string& line);

  Session& session_;
  LogView& log_;
  int appended_connection_ = 0;
  int cleared_connection_ = 0;
};

}  // namespace tevarro

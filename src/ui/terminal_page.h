// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Terminal" page: TerminalLog above, the command line below; Enter sends the line, Up and
// Down recall earlier lines. Above the log, the view's options (times, received bytes in hex),
// whether a saved log marks sent and received lines, and a button that clears the log; beside the
// command line, the line end sent after it.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tevarro {

class Session;
class LogViewWidget;

class TerminalPage : public QWidget {
  Q_OBJECT
 public:
  TerminalPage(Session& session, QWidget* parent = nullptr);

  LogViewWidget* Log() const { return log_; }
  QLineEdit* Input() const { return input_; }
  QCheckBox* TimestampsBox() const { return timestamps_; }
  QCheckBox* HexViewBox() const { return hex_view_; }
  QCheckBox* MarkDirectionBox() const { return mark_direction_; }
  QPushButton* ClearButton() const { return clear_; }
  // What goes after each line sent: none (the service monitor's way), CR, LF or CR LF.
  QComboBox* LineEndingList() const { return line_ending_; }

  // Captions (at start and after a language change).
  void Retranslate();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnEnter();
  void ApplyOptions();

  Session& session_;
  LogViewWidget* log_ = nullptr;
  QLineEdit* input_ = nullptr;
  QCheckBox* timestamps_ = nullptr;
  QCheckBox* hex_view_ = nullptr;
  QCheckBox* mark_direction_ = nullptr;
  QPushButton* clear_ = nullptr;
  QLabel* line_ending_caption_ = nullptr;
  QComboBox* line_ending_ = nullptr;
  bool history_error_shown_ = false;
};

}  // namespace tevarro

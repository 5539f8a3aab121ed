// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Firmware (JTag)" page: the address and length fields, the " Usar " source group, the
// buttons, the erase-method group, the " Estado " group with the progress bar, and JtagLog.
// Every control forwards to the core; the status redraws from the JTAG service's display.
#include <QWidget>

#include "ui/status_box.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tevarro {

class Session;
class LogViewWidget;

class JtagPage : public QWidget {
  Q_OBJECT
 public:
  JtagPage(Session& session, QWidget* parent = nullptr);
  ~JtagPage() override;

  // Captions from the catalogue (at start and after a language change).
  void Retranslate();
  // Shows the fields and choices the settings hold (after the settings were loaded).
  void ShowSettings();

  enum Button { kReceive, kSend, kIdentify, kEraseChip, kButtonCount };
  QPushButton* ButtonAt(Button b) const { return buttons_[b]; }
  QComboBox* AddressField() const { return address_; }
  QComboBox* LengthField() const { return length_; }
  QRadioButton* SourceAt(int i) const { return sources_[i]; }
  QRadioButton* EraseMethodAt(int i) const { return erase_methods_[i]; }
  QCheckBox* ReadTwice() const { return read_twice_; }
  // "Copia de seguridad..." and "Restaurar copia...".
  QPushButton* BackupButton() const { return backup_; }
  QPushButton* RestoreButton() const { return restore_; }
  // The two jobs on a folder already chosen (the buttons ask for it first).
  void BackupInto(const QString& dir);
  void RestoreFrom(const QString& dir);
  QLabel* StatusValue(int i) const { return status_->Value(i); }
  QProgressBar* Progress() const { return progress_; }
  LogViewWidget* Log() const { return log_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowStatus();
  void Receive();
  void Send();
  void Identify();
  void EraseChip();
  void Backup();
  void Restore();
  void OnAddressEdited(const QString& text);
  void OnLengthEdited(const QString& text);

  Session& session_;
  QLabel* address_caption_ = nullptr;
  QComboBox* address_ = nullptr;
  QLabel* length_caption_ = nullptr;
  QComboBox* length_ = nullptr;
  QGroupBox* source_group_ = nullptr;
  QRadioButton* sources_[5] = {};
  QCheckBox* read_twice_ = nullptr;
  QPushButton* buttons_[kButtonCount] = {};
  QPushButton* backup_ = nullptr;
  QPushButton* restore_ = nullptr;
  QGroupBox* erase_group_ = nullptr;
  QRadioButton* erase_methods_[2] = {};
  StatusBox* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  LogViewWidget* log_ = nullptr;
  int display_connection_ = 0;
};

}  // namespace tevarro

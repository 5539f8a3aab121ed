// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Firmware (Paralelo+Serie)" page: the command choice, the address list, the two options,
// the source, "Enviar" and "Comprobar LPT", the " Estado " group, FirmwareLog and the progress
// bar. Every control forwards to the core's upload; the views redraw from its status.
#include <QWidget>

class QButtonGroup;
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

class FirmwarePage : public QWidget {
  Q_OBJECT
 public:
  FirmwarePage(Session& session, QWidget* parent = nullptr);
  ~FirmwarePage() override;

  // Captions from the catalogue (at start and after a language change).
  void Retranslate();
  // The controls from the settings (at start, and after the address choice changes them).
  void ShowChoices();

  QPushButton* SendButton() const { return send_; }
  QPushButton* CheckButton() const { return check_; }
  QComboBox* Addresses() const { return addresses_; }
  QRadioButton* CommandButton(int i) const { return commands_[i]; }
  QCheckBox* TwoPhase() const { return two_phase_; }
  QCheckBox* ShowProgress() const { return show_progress_; }
  QRadioButton* SourceButton(int i) const { return sources_[i]; }
  // The five status values: task, address, errors, speed, time left.
  QLabel* StatusValue(int i) const { return status_values_[i]; }
  QProgressBar* Progress() const { return progress_; }
  LogViewWidget* Log() const { return log_; }

 private:
  void ShowStatus();

  Session& session_;
  QGroupBox* command_group_ = nullptr;
  QRadioButton* commands_[3] = {};
  QButtonGroup* command_buttons_ = nullptr;
  QLabel* address_caption_ = nullptr;
  QComboBox* addresses_ = nullptr;
  QCheckBox* two_phase_ = nullptr;
  QCheckBox* show_progress_ = nullptr;
  QGroupBox* source_group_ = nullptr;
  QRadioButton* sources_[2] = {};
  QButtonGroup* source_buttons_ = nullptr;
  QPushButton* send_ = nullptr;
  QPushButton* check_ = nullptr;
  QGroupBox* status_group_ = nullptr;
  QLabel* status_captions_[5] = {};
  QLabel* status_values_[5] = {};
  QProgressBar* progress_ = nullptr;
  LogViewWidget* log_ = nullptr;
  int status_connection_ = 0;
};

}  // namespace tevarro

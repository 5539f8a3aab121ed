// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Diagnóstico": the bench doctor's dialog. One row per check, filled in as each runs (the check,
// its verdict, what was seen and what to do); a stop that takes effect between checks, a run
// again, and a close that stops first when a run is under way. Everything is reached by keyboard:
// the rows are a table to walk with the arrows, the buttons have their mnemonics, Esc closes.
#include <QDialog>
#include <memory>

#include "serial/serial_device_probe.h"
#include "session/doctor.h"
#include "shell/stop.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace tevarro {

class Session;

class DoctorDialog : public QDialog {
  Q_OBJECT
 public:
  // probe: what the system says of the serial device; null: the host's.
  DoctorDialog(Session& session, SerialDeviceProbe* probe = nullptr, QWidget* parent = nullptr);
  ~DoctorDialog() override;

  // Runs the checks (the dialog starts a run by itself when first shown).
  void Run();
  bool running() const { return doctor_->running(); }

  QTableWidget* Table() const { return table_; }
  QLabel* Summary() const { return summary_; }
  QPushButton* StopButton() const { return stop_button_; }
  QPushButton* RunAgainButton() const { return again_; }
  QPushButton* CloseButton() const { return close_; }
  // Puts the rows on the clipboard as tevarro-cli doctor prints them (for a colleague, a report).
  QPushButton* CopyButton() const { return copy_; }

 Q_SIGNALS:
  // A run ended (its rows are all filled in).
  void Finished();

 public Q_SLOTS:
  // Esc and the close box: a run under way is stopped first, and the dialog closes once it has.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Show(const CheckRow& row);
  void Ended(const DoctorResult& result);
  void UpdateButtons();

  // The dialog's stop button, or the window's own stop request (its stop button, the question at
  // close): either one stops the run.
  struct EitherStop final : StopRequest {
    EitherStop(const StopFlag& own, const StopRequest& window) : own(own), window(window) {}
    bool Requested() const override { return own.Requested() || window.Requested(); }
    const StopFlag& own;
    const StopRequest& window;
  };

  Session& session_;
  StopFlag stop_;
  EitherStop either_stop_;
  std::unique_ptr<Doctor> doctor_;
  QTableWidget* table_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* stop_button_ = nullptr;
  QPushButton* again_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* copy_ = nullptr;
  bool started_ = false;
  bool ran_ = false;  // the last run started (its rows are worth copying)
  bool close_when_done_ = false;
};

}  // namespace tevarro

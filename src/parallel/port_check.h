// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Comprobar LPT": the decoder tests its own parallel port and answers on the serial line
// ("%PR?"). Kind 11 of the serial link.
#include <string>

#include "serial/serial_client.h"
#include "serial/serial_link.h"
#include "shell/host.h"
#include "shell/log_view.h"
#include "shell/observable.h"
#include "shell/work_tabs.h"

namespace tevarro {

enum class PortCheckOutcome { None, Good, Faulty, TimedOut };

class ParallelPortCheck final : public SerialClient {
 public:
  // The two answers' texts are the program's own, not the catalogue's.
  static constexpr const char* kPortGood = "El puerto paralelo del decodificador está en perfecto estado.";
  static constexpr const char* kPortFaulty =
      "El decodificador informa que el puerto paralelo no funciona correctamente.";

  ParallelPortCheck(SerialLink& link, LogView& firmware_log, DialogHost& dialogs, WorkTabs& work_tabs);
  ~ParallelPortCheck() override;
  ParallelPortCheck(const ParallelPortCheck&) = delete;
  ParallelPortCheck& operator=(const ParallelPortCheck&) = delete;

  // Becomes the client of the port-test route.
  void ConnectToLink();
  // "Comprobar LPT".
  void Start();

  void OnLine(const std::string& line) override;
  // The link logs the no-reply text in FirmwareLog and shows its dialog; the check is over.
  void OnReplyTimeout() override;

  bool running() const { return running_; }
  PortCheckOutcome last_outcome() const { return outcome_; }
  Signal<PortCheckOutcome> finished;

 private:
  SerialLink& link_;
  LogView& firmware_log_;
  DialogHost& dialogs_;
  WorkTabs& work_tabs_;
  bool running_ = false;
  PortCheckOutcome outcome_ = PortCheckOutcome::None;
};

}  // namespace tevarro

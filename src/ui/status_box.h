// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The " Estado " group the transfer pages share: five caption/value rows (task, address, errors,
// speed, time left) that redraw from any of the core's status records.
#include <QGroupBox>
#include <array>
#include <string>

#include "shell/catalogue_keys.h"
#include "shell/message.h"

class QLabel;

namespace tevarro {

class MessageCatalogue;

class StatusBox : public QGroupBox {
  Q_OBJECT
 public:
  static constexpr int kRows = 5;

  explicit StatusBox(QWidget* parent = nullptr);

  // The title and the five row captions.
  void Retranslate(const MessageCatalogue& t, Key title, const std::array<Key, kRows>& captions);
  // Any status record that carries the five texts (the upload's, the EEPROM transfer's, the JTAG
  // display). Repaints at once: the values change inside a receive event or a running operation,
  // where no other event draws the page.
  template <class Status>
  void Show(const Status& s) {
    ShowValues({&s.task, &s.address, &s.errors, &s.speed, &s.time_left});
  }
  // A status record that holds its five values as messages, shown in the catalogue's language.
  template <class Status>
  void ShowMessages(const Status& s, const MessageCatalogue& catalogue) {
    ShowTexts({Render(s.task, catalogue), Render(s.address, catalogue), Render(s.errors, catalogue),
               Render(s.speed, catalogue), Render(s.time_left, catalogue)});
  }
  void ShowTexts(const std::array<std::string, kRows>& texts);
  QLabel* Value(int i) const { return values_[static_cast<std::size_t>(i)]; }

 private:
  void ShowValues(const std::array<const std::string*, kRows>& values);

  std::array<QLabel*, kRows> captions_ = {};
  std::array<QLabel*, kRows> values_ = {};
};

}  // namespace tevarro

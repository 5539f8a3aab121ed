// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm3, "Información de los Transpondedores": edits one transponder slot and lists the channels
// that use it. Modal; remembers its size in Form3Width / Form3Height.
#include "ui/slot_dialog.h"
#include <string>

#include "tuning/transponder_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tevarro {

class Session;
class ChannelListModel;

class TForm3 : public SlotDialog {
  Q_OBJECT
 public:
  TForm3(Session& session, QWidget* parent = nullptr);

  // Opens modally for transponder slot; channel_slot is the channel selected on the channel page.
  // Returns whether "Ok" wrote the slot and that channel is one of its listed channels.
  bool Edit(int slot, int channel_slot, bool* accepted = nullptr);
  void Fill(int slot);
  // What "Ok" does; returns whether channel_slot was listed.
  bool Apply(int channel_slot);

  QLineEdit* TunerField() const { return tuner_; }
  QLabel* TransponderFrequency() const { return transponder_frequency_; }
  QComboBox* SatelliteList() const { return satellite_; }
  QTableView* ChannelList() const { return list_; }
  const TransponderDialogModel& model() const { return model_; }
  void Retranslate() override;

 private:
  using EditRule = std::string (TransponderDialogModel::*)(std::string_view, std::string_view) const;
  QLineEdit* DigitField(EditRule rule, std::string* shown);

  Session& session_;
  TransponderDialogModel model_;
  QLabel* captions_[11] = {};
  QLabel* transponder_frequency_ = nullptr;
  QLineEdit* tuner_ = nullptr;
  QLineEdit* id_ = nullptr;
  QLineEdit* network_ = nullptr;
  QComboBox* fec_ = nullptr;
  QComboBox* polarity_ = nullptr;
  QComboBox* symbol_rate_ = nullptr;
  QComboBox* tone_ = nullptr;
  QLineEdit* channels_ = nullptr;
  QComboBox* satellite_ = nullptr;
  QComboBox* band_ = nullptr;
  std::string tuner_shown_, id_shown_, network_shown_, channels_shown_;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  int channel_slot_ = 0;
  bool listed_ = false;
};

}  // namespace tevarro

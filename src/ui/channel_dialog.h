// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm2, "Información del canal": edits one channel slot, lists the channels on its transponder
// and shows that transponder. Modal; remembers its size in Form2Width / Form2Height.
#include "ui/slot_dialog.h"
#include <array>
#include <string>

#include "tuning/channel_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tevarro {

class Session;
class ChannelListModel;

class TForm2 : public SlotDialog {
  Q_OBJECT
 public:
  TForm2(Session& session, QWidget* parent = nullptr);

  // Opens modally for channel slot; true when "Ok" wrote the slot.
  bool Edit(int slot);
  // Fills the fields for slot without showing the dialog (Edit does this first).
  void Fill(int slot);
  // What "Ok" does: the fields into the slot.
  void Apply();

  QLineEdit* Field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
  QCheckBox* Active() const { return active_; }
  QCheckBox* Parental() const { return parental_; }
  QCheckBox* Favourite() const { return favourite_; }
  QCheckBox* Unknown() const { return unknown_; }
  QComboBox* Encryption() const { return encryption_; }
  QTableView* ChannelList() const { return list_; }
  QLabel* FrequencyValue() const { return frequency_; }
  QPushButton* OkButton() const { return ok_; }
  const ChannelDialogModel& model() const { return model_; }
  void Retranslate() override;

 private:

  Session& session_;
  ChannelDialogModel model_;
  std::array<QLabel*, 8> captions_{};
  std::array<QLineEdit*, 8> fields_{};
  std::array<std::string, 8> shown_{};  // each field's text before the change being filtered
  QGroupBox* status_box_ = nullptr;
  QCheckBox* active_ = nullptr;
  QCheckBox* parental_ = nullptr;
  QCheckBox* favourite_ = nullptr;
  QCheckBox* unknown_ = nullptr;
  QLabel* encryption_caption_ = nullptr;
  QComboBox* encryption_ = nullptr;
  QGroupBox* transponder_box_ = nullptr;
  QLabel* frequency_caption_ = nullptr;
  QLabel* polarisation_caption_ = nullptr;
  QLabel* satellite_caption_ = nullptr;
  QLabel* frequency_ = nullptr;
  QLabel* polarisation_ = nullptr;
  QLabel* satellite_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tevarro

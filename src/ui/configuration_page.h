// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Configuración" page: every control forwards its change to the configuration rules and
// redraws from the settings they keep.
#include <QWidget>
#include <array>

#include "shell/configuration.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QMessageBox;
class QSlider;
class QSpinBox;

namespace tevarro {

class Session;
class Configuration;

class ConfigurationPage : public QWidget {
  Q_OBJECT
 public:
  ConfigurationPage(Session& session, Configuration& configuration, QWidget* parent = nullptr);

  // Every control from the current values, without running any effect.
  void Refresh();
  // Every caption and translated list entry from the catalogue.
  void Retranslate();
  // In the demonstration mode the port is described as the simulated decoder, in the user's
  // language.
  void SetDemonstration(bool on);

  QComboBox* Combo(ConfigList list) const;
  QSlider* Slider(TrackBarId id) const { return tracks_[static_cast<std::size_t>(id)].slider; }
  // The number beside a track bar, which edits the same setting.
  QSpinBox* SliderValue(TrackBarId id) const { return tracks_[static_cast<std::size_t>(id)].value; }
  QLineEdit* LnbLowField() const { return lnb_low_; }
  QLineEdit* LnbHighField() const { return lnb_high_; }
  QLineEdit* SatelliteNameField(bool b) const { return b ? sat_b_ : sat_a_; }
  QPushButton* DefaultsButton() const { return defaults_; }
  // "Valores por Defecto": says what would change and asks; nothing changes unless confirmed.
  void AskAndRestoreDefaults();
  // The question while it is open.
  QMessageBox* DefaultsQuestion() const { return defaults_question_; }
  // "Diagnóstico": opens the bench doctor's dialog over the page.
  QPushButton* DoctorButton() const { return doctor_; }

 Q_SIGNALS:
  // The user picked another language: every window retranslates.
  void LanguageChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Track {
    QLabel* label = nullptr;
    QSlider* slider = nullptr;
    QSpinBox* value = nullptr;
    QLabel* unit = nullptr;
  };
  struct Caption {
    QWidget* widget;
    Key key;
    bool padded;  // a group caption shown with one blank on each side
  };

  QComboBox* AddCombo(ConfigList list, bool editable = false);
  void ConnectChoice(ConfigList list);
  void FillCombo(ConfigList list);
  void AddCaption(QWidget* widget, Key key, bool padded = false);
  QWidget* BuildSerialGroup();
  QWidget* BuildParallelGroup();
  QWidget* BuildTerminalAndLanguageGroups();
  QWidget* BuildTuningGroup();
  QWidget* BuildJtagGroup();
  QWidget* BuildPictureGroup();
  QLabel* Label(Key key);
  void AddTrack(QGridLayout* grid, int row, TrackBarId id);
  void SetFieldText(QLineEdit* field, const std::string& text);

  Session& session_;
  Configuration& config_;
  std::array<QComboBox*, 20> combos_{};
  std::array<Track, kTrackBarCount> tracks_{};
  std::vector<Caption> captions_;
  QLineEdit* lnb_low_ = nullptr;
  QLineEdit* lnb_high_ = nullptr;
  QLineEdit* sat_a_ = nullptr;
  QLineEdit* sat_b_ = nullptr;
  QCheckBox* checksum_ = nullptr;
  QCheckBox* verify_jtag_ = nullptr;
  QCheckBox* force_jtag_ = nullptr;
  QCheckBox* add_crc_ = nullptr;
  QCheckBox* drain_every_request_ = nullptr;  // VaciarEnlaceJtag
  QRadioButton* format_16_9_ = nullptr;
  QRadioButton* format_4_3_ = nullptr;
  QRadioButton* format_original_ = nullptr;
  QPushButton* defaults_ = nullptr;
  QPushButton* doctor_ = nullptr;
  QLabel* port_description_ = nullptr;
  QLabel* parallel_access_caption_ = nullptr;
  QComboBox* parallel_access_ = nullptr;
  QLabel* parallel_served_ = nullptr;
  QMessageBox* defaults_question_ = nullptr;
  bool refreshing_ = false;
  bool demonstration_ = false;
};

}  // namespace tevarro

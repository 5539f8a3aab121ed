// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Datos Interpretados": every interpreted field with its caption, its list or decimal box and
// its hex box, the two satellite groups side by side above them. Bound to the core's
// EepromFields: the widgets forward each choice, keystroke and focus loss, and redraw from it.
#include <QWidget>
#include <vector>

#include "eeprom/eeprom_field_map.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace tevarro {

class EepromFields;
class MessageCatalogue;

class EepromFieldsPage : public QWidget {
  Q_OBJECT
 public:
  EepromFieldsPage(EepromFields& fields, const MessageCatalogue& catalogue, QWidget* parent = nullptr);
  ~EepromFieldsPage() override;

  // Captions and list entries in the current language.
  void Retranslate();

  // The widgets of one field (null where the field has none), for the window and for tests.
  QComboBox* List(FieldId id) const { return widgets_[static_cast<std::size_t>(id)].list; }
  // The box the user types into: hex box, decimal or digit box, or the name list's line.
  QLineEdit* Box(FieldId id) const { return widgets_[static_cast<std::size_t>(id)].box; }
  QLineEdit* HexDisplay(FieldId id) const { return widgets_[static_cast<std::size_t>(id)].hex; }

 private:
  struct FieldWidgets {
    QLabel* caption = nullptr;
    QComboBox* list = nullptr;
    QLineEdit* box = nullptr;
    QLineEdit* hex = nullptr;
  };

  void Build(FieldId id, QWidget* owner);
  void Bind(FieldId id);
  void Refresh(FieldId id);
  void FillEntries(FieldId id);

  EepromFields& fields_;
  const MessageCatalogue& catalogue_;
  std::vector<FieldWidgets> widgets_;
  QGroupBox* satellite_groups_[2] = {};
  int changed_connection_ = 0;
  int decoded_connection_ = 0;
};

}  // namespace tevarro

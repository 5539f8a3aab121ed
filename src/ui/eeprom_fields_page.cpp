// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/eeprom_fields_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "eeprom/eeprom_fields.h"
#include "shell/message_catalogue.h"

namespace tevarro {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool HasList(FieldKind k) {
  return k == FieldKind::ChoiceWithHexBox || k == FieldKind::Choice || k == FieldKind::SatelliteName;
}

}  // namespace

EepromFieldsPage::EepromFieldsPage(EepromFields& fields, const MessageCatalogue& catalogue, QWidget* parent)
    : QWidget(parent), fields_(fields), catalogue_(catalogue), widgets_(kEepromFieldCount) {
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll);
  auto* column = new QVBoxLayout(content);

  // The two satellite groups side by side, above the other fields.
  auto* satellites = new QHBoxLayout;
  for (int s = 0; s < 2; ++s) {
    satellite_groups_[s] = new QGroupBox(content);
    auto* grid = new QGridLayout(satellite_groups_[s]);
    for (int f = 0; f < kEepromSatelliteFieldCount; ++f) {
      auto id = static_cast<FieldId>(kFirstSatelliteField + s * kEepromSatelliteFieldCount + f);
      Build(id, satellite_groups_[s]);
      const auto& w = widgets_[static_cast<std::size_t>(id)];
      grid->addWidget(w.caption, f, 0);
      grid->addWidget(w.list ? static_cast<QWidget*>(w.list) : w.box, f, 1);
    }
    satellites->addWidget(satellite_groups_[s]);
  }
  column->addLayout(satellites);

  // Captions in one column, lists or decimal boxes in a second, hex boxes in a third.
  auto* grid = new QGridLayout;
  for (int i = 0; i < kFirstSatelliteField; ++i) {
    auto id = static_cast<FieldId>(i);
    Build(id, content);
    const auto& w = widgets_[static_cast<std::size_t>(id)];
    grid->addWidget(w.caption, i, 0);
    if (w.list) {
      grid->addWidget(w.list, i, 1);
      grid->addWidget(w.box, i, 2);
    } else {
      grid->addWidget(w.box, i, 1);
      if (w.hex) grid->addWidget(w.hex, i, 2);
    }
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  column->addLayout(grid);
  column->addStretch();
  scroll->setWidget(content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  for (int i = 0; i < kEepromFieldCount; ++i) Bind(static_cast<FieldId>(i));
  changed_connection_ = fields_.field_changed.Connect([this](FieldId id) { Refresh(id); });
  decoded_connection_ = fields_.decoded.Connect([this] {
    for (int i = 0; i < kEepromFieldCount; ++i) Refresh(static_cast<FieldId>(i));
  });
  Retranslate();
}

EepromFieldsPage::~EepromFieldsPage() {
  fields_.field_changed.Disconnect(changed_connection_);
  fields_.decoded.Disconnect(decoded_connection_);
}

void EepromFieldsPage::Build(FieldId id, QWidget* owner) {
  auto& w = widgets_[static_cast<std::size_t>(id)];
  const FieldDef& def = EepromFields::Def(id);
  w.caption = new QLabel(owner);
  if (HasList(def.kind)) {
    w.list = new QComboBox(owner);
    w.list->setObjectName(Q(EepromFields::Key(id)));
  }
  switch (def.kind) {
    case FieldKind::ChoiceWithHexBox:
      w.box = new QLineEdit(owner);
      break;
    case FieldKind::NumberWithHex:
    case FieldKind::DigitsWithHex:
      w.box = new QLineEdit(owner);
      w.hex = new QLineEdit(owner);
      w.hex->setReadOnly(true);
      w.hex->setObjectName(Q(EepromFields::Key(id) + ".hex"));
      break;
    case FieldKind::Number:
      w.box = new QLineEdit(owner);
      break;
    case FieldKind::SatelliteName:
      w.list->setEditable(true);
      w.list->setInsertPolicy(QComboBox::NoInsert);
      w.box = w.list->lineEdit();
      break;
    case FieldKind::Choice:
      break;
  }
  if (w.box) {
    if (def.max_chars > 0) w.box->setMaxLength(def.max_chars);
    if (def.kind == FieldKind::SatelliteName) w.box->setMaxLength(EepromFields::Length(id));
    if (def.kind != FieldKind::SatelliteName) w.box->setObjectName(Q(EepromFields::Key(id) + ".box"));
  }
}

void EepromFieldsPage::Bind(FieldId id) {
  auto& w = widgets_[static_cast<std::size_t>(id)];
  if (w.list) {
    connect(w.list, qOverload<int>(&QComboBox::activated), this, [this, id](int index) { fields_.Choose(id, index); });
  }
  if (w.box) {
    QLineEdit* box = w.box;
    connect(box, &QLineEdit::textEdited, this, [this, id, box](const QString& text) {
      // The filter runs on every keystroke; the box shows what it kept.
      int cursor = box->cursorPosition();
      QString kept = Q(fields_.EditText(id, text.toStdString()));
      if (kept != box->text()) {
        QSignalBlocker block(box);
        box->setText(kept);
        box->setCursorPosition(std::min<int>(cursor, static_cast<int>(kept.size())));
      }
    });
    connect(box, &QLineEdit::editingFinished, this, [this, id] { fields_.Leave(id); });
  }
}

void EepromFieldsPage::FillEntries(FieldId id) {
  auto& w = widgets_[static_cast<std::size_t>(id)];
  if (!w.list) return;
  QSignalBlocker block(w.list);
  w.list->clear();
  for (const auto& e : fields_.Entries(id)) w.list->addItem(Q(e));
}

void EepromFieldsPage::Refresh(FieldId id) {
  auto& w = widgets_[static_cast<std::size_t>(id)];
  const FieldState& s = fields_.State(id);
  if (w.list) {
    QSignalBlocker block(w.list);
    if (EepromFields::Kind(id) == FieldKind::SatelliteName) {
      if (w.list->currentIndex() != s.selection) w.list->setCurrentIndex(s.selection);
    } else {
      w.list->setCurrentIndex(s.selection);
    }
  }
  if (w.box) {
    QSignalBlocker block(w.box);
    QString text = Q(s.text);
    if (w.box->text() != text) w.box->setText(text);
    w.box->setEnabled(s.text_enabled);
  }
  if (w.hex) w.hex->setText(Q(s.hex));
}

void EepromFieldsPage::Retranslate() {
  for (int s = 0; s < 2; ++s) satellite_groups_[s]->setTitle(Q(catalogue_.Text(283 + s)));
  for (int i = 0; i < kEepromFieldCount; ++i) {
    auto id = static_cast<FieldId>(i);
    widgets_[static_cast<std::size_t>(i)].caption->setText(Q(fields_.Caption(id)));
    FillEntries(id);
    Refresh(id);
  }
}

}  // namespace tevarro

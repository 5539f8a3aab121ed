// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/eeprom_fields_page.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <functional>

#include "eeprom/eeprom_fields.h"
#include "shell/message_catalogue.h"
#include "ui/field_width.h"

namespace tevarro {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Calls leave whenever the watched widget loses the focus. Every leave writes the field, also when
// the text did not change (a hand edit in the grid is then overwritten by the value shown), which
// the line edit's own "editing finished" does not report.
class LeaveWatcher final : public QObject {
 public:
  LeaveWatcher(QObject* parent, std::function<void()> leave) : QObject(parent), leave_(std::move(leave)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) leave_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> leave_;
};

// Hex digits a box holds at the most.
constexpr int kDigitsInColumn = 8;

int HexDigits(FieldId id) { return 2 * EepromFields::Length(id); }

// A display the user cannot type into looks like the page behind it, not like a field.
void LookReadOnly(QLineEdit* display) {
  QPalette p = display->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Window));
  display->setPalette(p);
}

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

  // Captions in one column, lists or decimal boxes in a second, hex boxes in a third. A hex box
  // longer than its column (the 28 digits of the sections, the 24 of the serial number) takes the
  // row below, across both columns, so that it is never cut.
  auto* grid = new QGridLayout;
  int row = 0;
  for (int i = 0; i < kFirstSatelliteField; ++i) {
    auto id = static_cast<FieldId>(i);
    Build(id, content);
    const auto& w = widgets_[static_cast<std::size_t>(id)];
    QWidget* first = w.list ? static_cast<QWidget*>(w.list) : w.box;
    QLineEdit* hex = w.list ? w.box : w.hex;
    // The longest captions take two lines rather than push the boxes out of the page.
    w.caption->setWordWrap(true);
    grid->addWidget(w.caption, row, 0);
    grid->addWidget(first, row, 1);
    if (hex != nullptr && HexDigits(id) > kDigitsInColumn) {
      grid->addWidget(hex, ++row, 1, 1, 2);
    } else if (hex != nullptr) {
      grid->addWidget(hex, row, 2);
    }
    ++row;
  }
  // Space beyond what the boxes need goes to the captions, so that they wrap only when they must.
  grid->setColumnStretch(0, 1);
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
      SetMinimumChars(w.box, HexDigits(id));
      break;
    case FieldKind::NumberWithHex:
    case FieldKind::DigitsWithHex:
      w.box = new QLineEdit(owner);
      w.hex = new QLineEdit(owner);
      w.hex->setReadOnly(true);
      LookReadOnly(w.hex);
      SetMinimumChars(w.hex, HexDigits(id));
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
    // Leaving the box writes it; Enter writes it too, without leaving.
    auto* leave = new LeaveWatcher(this, [this, id] { fields_.Leave(id); });
    box->installEventFilter(leave);
    // An editable list keeps the focus itself; its line edit only shows the text.
    if (w.list && w.list->lineEdit() == box) w.list->installEventFilter(leave);
    connect(box, &QLineEdit::returnPressed, this, [this, id] { fields_.Leave(id); });
  }
}

void EepromFieldsPage::FillEntries(FieldId id) {
  auto& w = widgets_[static_cast<std::size_t>(id)];
  if (!w.list) return;
  QSignalBlocker block(w.list);
  w.list->clear();
  for (const auto& e : EepromFields::Entries(id)) w.list->addItem(Q(Render(e, catalogue_)));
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
  constexpr Key kSatelliteGroupText[] = {Key::Satellite1Caption, Key::Satellite2Caption};
  for (int s = 0; s < 2; ++s) satellite_groups_[s]->setTitle(Q(catalogue_.Text(kSatelliteGroupText[s])));
  for (int i = 0; i < kEepromFieldCount; ++i) {
    auto id = static_cast<FieldId>(i);
    widgets_[static_cast<std::size_t>(i)].caption->setText(Q(Render(EepromFields::Caption(id), catalogue_)));
    FillEntries(id);
    Refresh(id);
  }
}

}  // namespace tevarro

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/configuration_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QMessageBox>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "session/session.h"
#include "ui/doctor_dialog.h"
#include "shell/configuration.h"

namespace tevarro {

namespace {

// Builds the settings page, whose controls mirror values kept elsewhere: handlers pass the user's
// changes to config_, and Refresh writes the stored values back into the controls. The Build
// methods record their combos in combos_, bars in tracks_ and captions in captions_. Retranslate
// walks captions_ and ends in Refresh, so it runs once all groups exist. While Refresh writes,
// refreshing_ is true, which keeps handlers of signals that also fire for changes made in code
// from storing values again. Satellite names are stored while typed but reach the tables later,
// when editing ends or the page is hidden.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The Build methods return widgets without a parent; adding them to the layouts of content gives
// them one, and the scroll area in turn takes over content. Retranslate comes last because it and
// Refresh write to controls from all the groups without testing most of them for null.
ConfigurationPage::ConfigurationPage(Session& session, Configuration& configuration, QWidget* parent)
    : QWidget(parent), session_(session), config_(configuration) {
  auto* content = new QWidget;
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(4, 4, 4, 4);
  // Two columns of groups, the JTAG group across the bottom.
  auto* left = new QVBoxLayout;
  left->addWidget(BuildSerialGroup());
  left->addWidget(BuildParallelGroup());
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(BuildTuningGroup());
  right->addWidget(BuildTerminalAndLanguageGroups());
  right->addWidget(BuildPictureGroup());
  right->addStretch();
  grid->addLayout(left, 0, 0);
  grid->addLayout(right, 0, 1);
  grid->addWidget(BuildJtagGroup(), 1, 0, 1, 2);
  defaults_ = new QPushButton(content);
  // This records the caption without setting it; the button's text appears when Retranslate runs.
  AddCaption(defaults_, Key::DefaultValuesCaption);
  connect(defaults_, &QPushButton::clicked, this, &ConfigurationPage::AskAndRestoreDefaults);
  doctor_ = new QPushButton(content);
  connect(doctor_, &QPushButton::clicked, this, [this] {
    // Window-modal and its own: the page stays as it was behind it, and it goes when closed. Its
    // parent is the main window, not this page, which the doctor's run disables with the other
    // work pages (and a disabled parent would take the stop button with it).
    auto* dialog = new DoctorDialog(session_, nullptr, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  });
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(doctor_);
  bottom->addStretch();
  bottom->addWidget(defaults_);
  grid->addLayout(bottom, 2, 0, 1, 2);
  grid->setRowStretch(3, 1);

  // The page is taller than the smallest window: it scrolls rather than squeezing the controls.
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(content);
  // Lets the content follow the width of the page. Without it the content would keep its own size
  // and leave the rest of a wide window empty.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  Retranslate();
}

// The list's enum value is the index into combos_, so a list must have gone through AddCombo
// before ConnectChoice or a handler uses its combo.
QComboBox* ConfigurationPage::Combo(ConfigList list) const { return combos_[static_cast<std::size_t>(list)]; }

QLabel* ConfigurationPage::Label(Key key) {
  auto* l = new QLabel;
  AddCaption(l, key);
  return l;
}

// Records the widget for Retranslate, which knows how to caption group boxes, labels and buttons;
// a widget of another type would be left without text. The pointer is kept, so the widget must
// live as long as the page.
void ConfigurationPage::AddCaption(QWidget* widget, Key key, bool padded) { captions_.push_back({widget, key, padded}); }

QComboBox* ConfigurationPage::AddCombo(ConfigList list, bool editable) {
  auto* c = new QComboBox;
  c->setEditable(editable);
  // Without this, Enter in the edit line would add the typed text as a new row, and the rows would
  // no longer match config_.Entries, whose indexes Choose expects.
  if (editable) c->setInsertPolicy(QComboBox::NoInsert);
  // A maximum length of 0 or less means that typing is not limited.
  if (editable && Configuration::MaxLength(list) > 0) c->lineEdit()->setMaxLength(Configuration::MaxLength(list));
  // The width follows the eight characters set below instead of the longest entry, so a long port
  // name does not widen the page.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(8);
  combos_[static_cast<std::size_t>(list)] = c;
  return c;
}

// The activated signal fires when the user picks an entry, not when setCurrentIndex is called, so
// no test of refreshing_ is needed. The full Refresh afterwards also shows whatever else the
// choice changed or enabled.
void ConfigurationPage::ConnectChoice(ConfigList list) {
  connect(Combo(list), qOverload<int>(&QComboBox::activated), this, [this, list](int index) {
    config_.Choose(list, index);
    Refresh();
  });
}

void ConfigurationPage::SetFieldText(QLineEdit* field, const std::string& text) {
  QString t = Q(text);
  // Equal text ends here, and this is what stops the handlers on textChanged: they call this
  // method, setText calls them again, and the round ends once the filter returns the text
  // unchanged.
  if (field->text() == t) return;
  int cursor = field->cursorPosition();
  field->setText(t);
  // setText puts the cursor at the end, so it is moved back: with the cursor at 5 and a text cut
  // to 4 characters it lands at 4.
  field->setCursorPosition(std::min(cursor, static_cast<int>(t.size())));
}

QWidget* ConfigurationPage::BuildSerialGroup() {
  auto* g = new QGroupBox;
  AddCaption(g, Key::SerialGroupCaption);
  auto* f = new QGridLayout(g);
  struct Row {
    Key label;
    ConfigList list;
  } rows[] = {
      {Key::PortCaption, ConfigList::SerialPorts},   {Key::SerialSpeedCaption, ConfigList::Speed},
      {Key::DataBitsCaption, ConfigList::DataBits},  {Key::ParityCaption, ConfigList::Parity},
      {Key::StopBitsCaption, ConfigList::StopBits},  {Key::FlowControlCaption, ConfigList::FlowControl},
  };
  int r = 0;
  for (const auto& row : rows) {
    f->addWidget(Label(row.label), r, 0);
    // Of the serial lists only the port can be typed; the others offer fixed entries.
    f->addWidget(AddCombo(row.list, row.list == ConfigList::SerialPorts), r, 1);
    ConnectChoice(row.list);
    ++r;
    if (row.list == ConfigList::SerialPorts) {
      // The adapter's maker and product, so that two USB adapters can be told apart.
      port_description_ = new QLabel;
      port_description_->setWordWrap(true);
      QFont small = port_description_->font();
      small.setPointSizeF(small.pointSizeF() * 0.9);
      port_description_->setFont(small);
      // The description takes a row of its own, so r advances twice for the port: port in row 0,
      // description in row 1, speed in row 2.
      f->addWidget(port_description_, r++, 1);
    }
  }
  // A device path can be typed too: pseudo-terminals and some adapters are not listed.
  QComboBox* ports = Combo(ConfigList::SerialPorts);
  ports->lineEdit()->setPlaceholderText("/dev/ttyUSB0");
  // A typed path is stored on Enter and not at each key, so that half a path is never taken as the
  // port.
  connect(ports->lineEdit(), &QLineEdit::returnPressed, this, [this, ports] {
    config_.EnterPortName(ports->currentText().trimmed().toStdString());
    Refresh();
  });
  return g;
}

// Adds one setting as a row of label, slider, number box and, if it has one, unit. Both controls
// take their range from the bar's table entry, and either one stores the value and moves the
// other.
void ConfigurationPage::AddTrack(QGridLayout* grid, int row, TrackBarId id) {
  const TrackBarEntry& e = TrackBar(id);
  Track& t = tracks_[static_cast<std::size_t>(id)];
  t.label = Label(e.label_key);
  t.slider = new QSlider(Qt::Horizontal);
  t.slider->setRange(e.min, e.max);
  t.slider->setMinimumWidth(40);
  // The number beside the bar edits the same setting: a 0..10000 range on a short bar cannot be
  // set to one unit by dragging.
  t.value = new QSpinBox;
  t.value->setRange(e.min, e.max);
  t.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The box reports a value when the entry is finished, not at each digit; otherwise typing 250
  // would store 2, then 25, then 250.
  t.value->setKeyboardTracking(false);
  // Typed, or stepped with the arrow keys: without its arrows the page keeps the window's width.
  t.value->setButtonSymbols(QAbstractSpinBox::NoButtons);
  // Wide enough for the largest value and one digit more, plus 12 pixels for the frame: a maximum
  // of 10000 is measured as "100000".
  t.value->setFixedWidth(t.value->fontMetrics().horizontalAdvance(QString::number(e.max) + "0") + 12);
  grid->addWidget(t.label, row, 0);
  grid->addWidget(t.slider, row, 1);
  grid->addWidget(t.value, row, 2);
  if (e.unit_key) {
    t.unit = Label(*e.unit_key);
    grid->addWidget(t.unit, row, 3);
  }
  // Shared by both controls. It captures the id and looks the track up again when called, because
  // the local reference t is gone by then.
  auto store = [this, id](int value) {
    if (refreshing_) return;
    // SetTrackValue returns the value it kept, which may differ from the one asked for, so both
    // controls are set to the result. The flag is raised meanwhile, since each setValue would
    // otherwise call this handler again.
    const int stored = config_.SetTrackValue(id, value);
    Track& track = tracks_[static_cast<std::size_t>(id)];
    refreshing_ = true;
    track.slider->setValue(stored);
    track.value->setValue(stored);
    refreshing_ = false;
  };
  connect(t.slider, &QSlider::valueChanged, this, store);
  connect(t.value, qOverload<int>(&QSpinBox::valueChanged), this, store);
}

QWidget* ConfigurationPage::BuildParallelGroup() {
  auto* g = new QGroupBox;
  AddCaption(g, Key::ParallelGroupCaption);
  auto* f = new QGridLayout(g);
  f->addWidget(Label(Key::IoIntervalCaption), 0, 0);
  f->addWidget(AddCombo(ConfigList::Parallel), 0, 1, 1, 3);
  ConnectChoice(ConfigList::Parallel);
  const TrackBarId rows[] = {
      TrackBarId::RetardoBusy,         TrackBarId::RetardoStrobe,     TrackBarId::RetardoNegociacion1,
      TrackBarId::RetardoNegociacion2, TrackBarId::RetardoNegociacion3, TrackBarId::RetardoNegociacion4,
      TrackBarId::RetardoApertura1,    TrackBarId::RetardoApertura2,  TrackBarId::RetardoClausura1,
      TrackBarId::RetardoClausura2,    TrackBarId::RetardoComienzo,   TrackBarId::RetardoVerificacion,
      TrackBarId::RetardoEntreBytes,
  };
  int r = 1;
  // The thirteen bars take rows 1 to 13 and leave r at 14. The access combo then goes to row 14,
  // the text on what serves the port to row 15, and the stretch to row 16.
  for (TrackBarId id : rows) AddTrack(f, r++, id);
  // How Linux reaches the port (a setting of our own), and what serves it now.
  parallel_access_caption_ = new QLabel;
  f->addWidget(parallel_access_caption_, r, 0);
  parallel_access_ = new QComboBox;
  parallel_access_->setEditable(true);  // also "ppdev:/dev/parportN"
  for (std::string_view entry : Configuration::ParallelAccessEntries())
    parallel_access_->addItem(Q(std::string(entry)));
  f->addWidget(parallel_access_, r, 1, 1, 3);
  connect(parallel_access_, &QComboBox::textActivated, this, [this](const QString& text) {
    if (refreshing_) return;
    // The choice is passed as text and not as a row number, because a typed device path has no row
    // among the offered entries.
    config_.ChooseParallelAccess(text.trimmed().toStdString());
    Refresh();
  });
  parallel_served_ = new QLabel;
  // What serves the port can be long (a device path, the simulated decoder): it wraps rather
  // than widen the page.
  parallel_served_->setWordWrap(true);
  f->addWidget(parallel_served_, ++r, 1, 1, 3);
  f->setRowStretch(++r, 1);
  return g;
}

QWidget* ConfigurationPage::BuildTerminalAndLanguageGroups() {
  auto* box = new QWidget;
  // One above the other: side by side they pushed the page wider than the default window.
  auto* h = new QVBoxLayout(box);
  h->setContentsMargins(0, 0, 0, 0);
  auto* terminal = new QGroupBox;
  AddCaption(terminal, Key::TerminalGroupCaption);
  auto* tv = new QVBoxLayout(terminal);
  checksum_ = new QCheckBox;
  AddCaption(checksum_, Key::AddChecksumCaption);
  tv->addWidget(checksum_);
  connect(checksum_, &QCheckBox::toggled, this, [this](bool on) {
    // toggled also fires when Refresh calls setChecked, hence the test of the flag.
    if (!refreshing_) config_.SetOption(CheckOption::Checksum, on);
  });
  auto* language = new QGroupBox;
  AddCaption(language, Key::LanguageGroupCaption);
  auto* lv = new QHBoxLayout(language);
  lv->addWidget(Label(Key::LanguageCaption));
  lv->addWidget(AddCombo(ConfigList::Languages));
  // Language does not use ConnectChoice because Refresh alone would leave the old captions. This
  // page is translated first, and then the signal tells the others.
  connect(Combo(ConfigList::Languages), qOverload<int>(&QComboBox::activated), this, [this](int index) {
    config_.ChooseLanguage(index);
    Retranslate();
    Q_EMIT LanguageChanged();
  });
  h->addWidget(terminal);
  h->addWidget(language);
  return box;
}

QWidget* ConfigurationPage::BuildTuningGroup() {
  auto* g = new QGroupBox;
  AddCaption(g, Key::TuningPage);
  auto* f = new QGridLayout(g);
  f->addWidget(Label(Key::TcsSettingCaption), 0, 0);
  f->addWidget(AddCombo(ConfigList::TcsPosition), 0, 1);
  ConnectChoice(ConfigList::TcsPosition);
  f->addWidget(Label(Key::TptSettingCaption), 1, 0);
  f->addWidget(AddCombo(ConfigList::TptPosition), 1, 1);
  ConnectChoice(ConfigList::TptPosition);

  lnb_low_ = new QLineEdit;
  lnb_low_->setMaxLength(5);
  lnb_high_ = new QLineEdit;
  lnb_high_->setMaxLength(5);
  f->addWidget(Label(Key::LnbLowCaption), 2, 0);
  f->addWidget(lnb_low_, 2, 1);
  f->addWidget(Label(Key::LnbHighCaption), 3, 0);
  f->addWidget(lnb_high_, 3, 1);
  // textChanged fires for setText too. A correction by EditLnbLow therefore runs this handler once
  // more with the corrected text, and SetFieldText ends the round when nothing differs.
  connect(lnb_low_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!refreshing_) SetFieldText(lnb_low_, config_.EditLnbLow(text.toStdString()));
  });
  connect(lnb_high_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!refreshing_) SetFieldText(lnb_high_, config_.EditLnbHigh(text.toStdString()));
  });

  sat_a_ = new QLineEdit;
  sat_b_ = new QLineEdit;
  f->addWidget(Label(Key::SatelliteANameCaption), 4, 0);
  f->addWidget(sat_a_, 4, 1);
  f->addWidget(Label(Key::SatelliteBNameCaption), 5, 0);
  f->addWidget(sat_b_, 5, 1);
  // Stores the name, then shows both fields from the settings, so a change that the edit made to
  // either name is visible at once. The flag is needed because setting either field emits
  // textChanged and would come back here.
  auto edit_name = [this](SatelliteField field, const QString& text) {
    if (refreshing_) return;
    config_.EditSatelliteName(field, text.toStdString());
    refreshing_ = true;
    SetFieldText(sat_a_, session_.settings.SatA);
    SetFieldText(sat_b_, session_.settings.SatB);
    refreshing_ = false;
  };
  connect(sat_a_, &QLineEdit::textChanged, this, [edit_name](const QString& t) { edit_name(SatelliteField::A, t); });
  connect(sat_b_, &QLineEdit::textChanged, this, [edit_name](const QString& t) { edit_name(SatelliteField::B, t); });
  // The tables get the name when the field is left or Enter is pressed, not at each letter, so
  // they do not receive half-typed names.
  connect(sat_a_, &QLineEdit::editingFinished, this, [this] { config_.PropagateSatelliteNames(); });
  connect(sat_b_, &QLineEdit::editingFinished, this, [this] { config_.PropagateSatelliteNames(); });

  f->addWidget(Label(Key::DefaultSymbolRateCaption), 6, 0);
  f->addWidget(AddCombo(ConfigList::SymbolRate), 6, 1);
  ConnectChoice(ConfigList::SymbolRate);
  f->addWidget(Label(Key::ChannelCountCaption), 7, 0);
  f->addWidget(AddCombo(ConfigList::ChannelCount), 7, 1);
  ConnectChoice(ConfigList::ChannelCount);
  f->addWidget(Label(Key::TransponderCountCaption), 8, 0);
  f->addWidget(AddCombo(ConfigList::TransponderCount), 8, 1);
  ConnectChoice(ConfigList::TransponderCount);
  return g;
}

QWidget* ConfigurationPage::BuildJtagGroup() {
  auto* g = new QGroupBox;
  AddCaption(g, Key::JtagGroupCaption);
  // The flash groups under the JTAG settings, not beside them, so the page fits the default width.
  auto* columns = new QVBoxLayout(g);
  auto* v = new QVBoxLayout;
  auto* chips = new QHBoxLayout;
  columns->addLayout(v);
  columns->addLayout(chips);
  auto* f = new QGridLayout;
  AddTrack(f, 0, TrackBarId::DuracionTCK);
  AddTrack(f, 1, TrackBarId::WStartBits);
  v->addLayout(f);

  auto* form = new QGridLayout;
  form->addWidget(Label(Key::TrapAddressCaption), 0, 0);
  QComboBox* trap = AddCombo(ConfigList::TrapAddress, true);
  form->addWidget(trap, 0, 1);
  // textEdited reports typing alone, so writing the filtered address back does not call this
  // again.
  connect(trap->lineEdit(), &QLineEdit::textEdited, this, [this, trap](const QString& text) {
    SetFieldText(trap->lineEdit(), config_.EditTrapAddress(text.toStdString()));
  });
  connect(trap, qOverload<int>(&QComboBox::activated), this, [this, trap](int index) {
    config_.Choose(ConfigList::TrapAddress, index);
    // Picking an entry puts that entry's text into the edit line; it is replaced by the address as
    // the configuration now holds it.
    SetFieldText(trap->lineEdit(), config_.EditText(ConfigList::TrapAddress));
  });
  // The address may be incomplete while it is typed, so the configuration settles it when the
  // field is left, and Refresh shows the result.
  connect(trap->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    config_.LeaveTrapAddress();
    Refresh();
  });
  form->addWidget(Label(Key::DecoderModelCaption), 1, 0);
  form->addWidget(AddCombo(ConfigList::Model), 1, 1);
  ConnectChoice(ConfigList::Model);
  v->addLayout(form);

  verify_jtag_ = new QCheckBox;
  AddCaption(verify_jtag_, Key::VerifyFlashWriteCaption);
  force_jtag_ = new QCheckBox;
  AddCaption(force_jtag_, Key::ForceAllBlocksCaption);
  add_crc_ = new QCheckBox;
  AddCaption(add_crc_, Key::AddFirmwareChecksumCaption);
  drain_every_request_ = new QCheckBox;  // its caption is one of our own texts (Retranslate)
  for (auto [box, option] : {std::pair{verify_jtag_, CheckOption::VerificarJtag},
                             std::pair{force_jtag_, CheckOption::ForzarJtag},
                             std::pair{add_crc_, CheckOption::AddFirmwareCRC},
                             std::pair{drain_every_request_, CheckOption::VaciarEnlaceJtag}}) {
    v->addWidget(box);
    // The option is copied into the handler by name because a structured binding cannot be
    // captured directly in C++17; the copy also outlives the loop.
    connect(box, &QCheckBox::toggled, this, [this, option = option](bool on) {
      if (!refreshing_) config_.SetOption(option, on);
    });
  }

  // Both chips get the same controls. The number 1 or 2 picks the caption and the two lists, and
  // is passed to EditFlashStart to say which start address is being typed.
  for (int chip = 1; chip <= 2; ++chip) {
    auto* fg = new QGroupBox;
    AddCaption(fg, chip == 1 ? Key::InteractiveChipCaption : Key::ChannelListChipCaption);
    auto* ff = new QGridLayout(fg);
    ConfigList start_list = chip == 1 ? ConfigList::Flash1Start : ConfigList::Flash2Start;
    ConfigList type_list = chip == 1 ? ConfigList::Flash1Type : ConfigList::Flash2Type;
    ff->addWidget(Label(Key::FlashStartCaption), 0, 0);
    QComboBox* start = AddCombo(start_list, true);
    ff->addWidget(start, 0, 1);
    connect(start->lineEdit(), &QLineEdit::textEdited, this, [this, start, chip](const QString& text) {
      SetFieldText(start->lineEdit(), config_.EditFlashStart(chip, text.toStdString()));
    });
    connect(start, qOverload<int>(&QComboBox::activated), this, [this, start, start_list](int index) {
      config_.Choose(start_list, index);
      SetFieldText(start->lineEdit(), config_.EditText(start_list));
    });
    ff->addWidget(Label(Key::FlashTypeCaption), 1, 0);
    QComboBox* type = AddCombo(type_list);
    ff->addWidget(type, 1, 1);
    ConnectChoice(type_list);
    chips->addWidget(fg);
  }
  v->addStretch();
  chips->addStretch();
  return g;
}

QWidget* ConfigurationPage::BuildPictureGroup() {
  auto* g = new QGroupBox;
  AddCaption(g, Key::PicturePage, true);
  auto* f = new QGridLayout(g);
  f->addWidget(Label(Key::JpegQualityCaption), 0, 0, 1, 3);
  AddTrack(f, 1, TrackBarId::CalidadJPEG);
  f->addWidget(Label(Key::CaptureSizeCaption), 2, 0, 1, 2);
  f->addWidget(AddCombo(ConfigList::CaptureSize), 2, 2, 1, 2);
  ConnectChoice(ConfigList::CaptureSize);
  f->addWidget(Label(Key::PictureFormatCaption), 3, 0, 1, 4);
  format_16_9_ = new QRadioButton("16:9");
  format_4_3_ = new QRadioButton("4:3");
  format_original_ = new QRadioButton;
  AddCaption(format_original_, Key::KeepFormatCaption);
  auto* formats = new QVBoxLayout;
  for (auto [button, format] : {std::pair{format_16_9_, PictureFormat::Wide16_9},
                                std::pair{format_4_3_, PictureFormat::Standard4_3},
                                std::pair{format_original_, PictureFormat::Original}}) {
    formats->addWidget(button);
    connect(button, &QRadioButton::toggled, this, [this, format = format](bool on) {
      // Choosing a format emits toggled twice, for the button going off and for the one going on;
      // only the latter stores.
      if (on && !refreshing_) config_.ChoosePictureFormat(format);
    });
  }
  f->addLayout(formats, 4, 0, 1, 4);
  // The quality bar's own label row is above it; the caption column of its row stays empty.
  tracks_[static_cast<std::size_t>(TrackBarId::CalidadJPEG)].label->hide();
  return g;
}

// Brings one combo in line with the configuration. A list without a combo on the page is skipped,
// so Refresh can walk the whole array.
void ConfigurationPage::FillCombo(ConfigList list) {
  QComboBox* c = Combo(list);
  if (c == nullptr) return;
  QStringList entries;
  for (const auto& e : config_.Entries(list)) entries << Q(e);
  bool same = c->count() == entries.size();
  for (int i = 0; same && i < c->count(); ++i) same = c->itemText(i) == entries[i];
  // The rows are replaced only if their number or a text differs, so an ordinary refresh does not
  // empty and rebuild each combo.
  if (!same) {
    c->clear();
    c->addItems(entries);
  }
  // Selecting comes after filling, since clear() drops the selection. The edit text comes after
  // selecting, since setCurrentIndex overwrites the edit line with the text of the entry.
  c->setCurrentIndex(config_.Selected(list));
  if (Configuration::IsEditable(list)) c->setEditText(Q(config_.EditText(list)));
  c->setEnabled(config_.IsEnabled(list));
}

// Reads the stored values into all the controls. refreshing_ must stay true from the first write
// to the last, because sliders, number boxes, check boxes and text fields also signal changes made
// here.
void ConfigurationPage::Refresh() {
  refreshing_ = true;
  for (int i = 0; i < static_cast<int>(combos_.size()); ++i) FillCombo(static_cast<ConfigList>(i));
  for (const auto& e : kTrackBars) {
    Track& t = tracks_[static_cast<std::size_t>(e.id)];
    // A bar in the table that no group has added has no slider and is skipped.
    if (t.slider == nullptr) continue;
    int value = config_.TrackValue(e.id);
    t.slider->setValue(value);
    t.value->setValue(value);
  }
  const Settings& s = session_.settings;
  SetFieldText(lnb_low_, s.LnbLow);
  SetFieldText(lnb_high_, s.LnbHigh);
  SetFieldText(sat_a_, s.SatA);
  SetFieldText(sat_b_, s.SatB);
  checksum_->setChecked(s.Checksum);
  verify_jtag_->setChecked(s.VerificarJtag);
  force_jtag_->setChecked(s.ForzarJtag);
  add_crc_->setChecked(s.AddFirmwareCRC);
  drain_every_request_->setChecked(s.VaciarEnlaceJtag);
  // Radio buttons of one group are exclusive; with none of the three chosen none is checked.
  for (QRadioButton* b : {format_16_9_, format_4_3_, format_original_}) b->setAutoExclusive(false);
  // While a group is exclusive, Qt ignores an attempt to uncheck its checked button. With that
  // switched off the three can mirror the settings, even when all three are false.
  format_16_9_->setChecked(s.Formato16_9);
  format_4_3_->setChecked(s.Formato4_3);
  format_original_->setChecked(s.FormatoOriginal);
  for (QRadioButton* b : {format_16_9_, format_4_3_, format_original_}) b->setAutoExclusive(true);
  // Both descriptions are rendered through the catalogue, so their wording follows the language as
  // well as the port.
  port_description_->setText(Q(Render(config_.PortDescription(demonstration_), session_.catalogue)));
  parallel_access_->setCurrentText(Q(s.AccesoParalelo));
  parallel_served_->setText(Q(Render(session_.parallel_port.io().Description(), session_.catalogue)));
  refreshing_ = false;
}

void ConfigurationPage::Retranslate() {
  for (const auto& c : captions_) {
    QString text = Q(session_.catalogue.Text(c.key));
    // Padded captions get a space on each side, as the picture group's title does.
    if (c.padded) text = " " + text + " ";
    if (auto* g = qobject_cast<QGroupBox*>(c.widget)) {
      g->setTitle(text);
    } else if (auto* l = qobject_cast<QLabel*>(c.widget)) {
      l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) {
      b->setText(text);
    }
  }
  // These texts come from Own and not from a Key, so captions_ cannot hold them and they are set
  // one by one.
  drain_every_request_->setText(Q(session_.catalogue.Own(OwnText::DrainBeforeEveryRequest)));
  defaults_->setToolTip(Q(session_.catalogue.Own(OwnText::DefaultValuesHint)));
  parallel_access_caption_->setText(Q(session_.catalogue.Own(OwnText::ParallelAccessCaption)));
  parallel_access_->setToolTip(Q(session_.catalogue.Own(OwnText::ParallelAccessHint)));
  doctor_->setText(Q(session_.catalogue.Own(OwnText::DoctorButton)));
  // The port descriptions, and any translated combo entries, are renewed here and not in the loop
  // above.
  Refresh();
}

// Works out what would change before asking, so the question can list it. With nothing to change
// there is only a notice, and the settings are written only after Ok.
void ConfigurationPage::AskAndRestoreDefaults() {
  const auto& catalogue = session_.catalogue;
  const std::vector<Message> changes = config_.RestoredDefaultChanges();
  if (changes.empty()) {
    session_.host.dialogs->ShowInformation(Message(OwnText::DefaultsNothingToChange));
    return;
  }
  QStringList lines;
  // simplified() turns line breaks and runs of spaces into single spaces, so each change takes one
  // line of the joined list.
  for (const Message& change : changes) lines << Q(Render(change, catalogue)).simplified();
  QMessageBox box(QMessageBox::Question, Q(catalogue.Text(Key::DefaultValuesCaption)),
                  Q(Render(Message(OwnText::DefaultsQuestion, {Key::DefaultValuesCaption}), catalogue)),
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  box.setInformativeText(lines.join('\n'));
  // Enter and Esc both cancel, so restoring takes a deliberate choice of Ok.
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  // Points to a box on the stack, so it is valid only while exec() runs and is cleared right
  // after.
  defaults_question_ = &box;
  const int answer = box.exec();
  defaults_question_ = nullptr;
  if (answer != QMessageBox::Ok) return;
  config_.RestoreDefaultSettings();
  Refresh();
}

// The flag is used for the text describing the serial port, and Refresh shows the new text at
// once.
void ConfigurationPage::SetDemonstration(bool on) {
  demonstration_ = on;
  Refresh();
}

void ConfigurationPage::showEvent(QShowEvent* event) {
  // Other pages change values this page shows (a table load sets the TCS and TPT positions): the
  // page shows the current ones whenever it comes into view, so re-picking the entry shown never
  // moves a table by surprise.
  Refresh();
  QWidget::showEvent(event);
}

void ConfigurationPage::hideEvent(QHideEvent* event) {
  // Leaving the page puts new satellite names into the tables.
  config_.PropagateSatelliteNames();
  QWidget::hideEvent(event);
}

}  // namespace tevarro

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/jtag_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>
#include <algorithm>

#include "jtag/jtag_fields.h"
#include "session/session.h"
#include "ui/log_view_widget.h"
#include "ui/status_box.h"
#include "ui/unsaved_question.h"

namespace tevarro {

namespace {

// Lays out the JTAG controls and turns clicks into requests for the session. Address, length and
// source live in the settings: edits are filtered and stored there, ShowSettings writes them back
// to the controls, and the operations read them from there rather than from the widgets. Progress
// comes the other way, through the display's changed signal into ShowStatus. That signal holds a
// callback into the page, so the session must outlive the page and the destructor must disconnect
// it.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The sources in the group's order, with their captions (the "Eeprom" source takes the page
// caption of the EEPROM page).
constexpr JtagSource kSources[] = {JtagSource::RamTable, JtagSource::FlashTable, JtagSource::Frame,
                                   JtagSource::Eeprom, JtagSource::File};
constexpr Key kSourceText[] = {
    Key::RamTableSource, Key::FlashTableSource, Key::CapturedPictureSource, Key::EepromPage, Key::FileSource};
// Indexed by the page's button constants, as is kButtonHint: Retranslate uses one index for the
// button, its caption and its tooltip, so a new or moved constant needs the same change in both
// tables.
constexpr Key kButtonText[] = {
    Key::ReceiveCaption, Key::SendCaption, Key::CpuCodeCaption, Key::EraseChipCaption};
constexpr OwnText kButtonHint[] = {OwnText::JtagReceiveHint, OwnText::JtagSendHint, OwnText::CpuCodeHint,
                                   OwnText::EraseChipHint};
// Tarea, Dirección, Errores, Velocidad, Tiempo rest.
constexpr std::array<Key, StatusBox::kRows> kStatusText = {
    Key::TaskCaption, Key::FirmwareAddressCaption, Key::FirmwareErrorsCaption, Key::StatusSpeedCaption,
    Key::StatusTimeLeftCaption};

}  // namespace

JtagPage::JtagPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  // Left column: fields, sources, buttons, erase method, status.
  auto* fields = new QFormLayout;
  address_caption_ = new QLabel(this);
  address_ = new QComboBox(this);
  address_->setEditable(true);
  for (auto item : kJtagAddresses) address_->addItem(QString::fromLatin1(item.data(), static_cast<int>(item.size())));
  length_caption_ = new QLabel(this);
  length_ = new QComboBox(this);
  length_->setEditable(true);
  for (auto item : kJtagLengths) length_->addItem(QString::fromLatin1(item.data(), static_cast<int>(item.size())));
  fields->addRow(address_caption_, address_);
  fields->addRow(length_caption_, length_);
  address_->lineEdit()->installEventFilter(this);
  length_->lineEdit()->installEventFilter(this);
  connect(address_, &QComboBox::editTextChanged, this, &JtagPage::OnAddressEdited);
  connect(length_, &QComboBox::editTextChanged, this, &JtagPage::OnLengthEdited);

  source_group_ = new QGroupBox(this);
  auto* source_layout = new QVBoxLayout(source_group_);
  for (int i = 0; i < 5; ++i) {
    sources_[i] = new QRadioButton(source_group_);
    source_layout->addWidget(sources_[i]);
    // clicked is not emitted by setChecked, so the ShowSettings call cannot start this handler
    // again.
    connect(sources_[i], &QRadioButton::clicked, this, [this, i] {
      ChooseJtagSource(session_.settings, kSources[i]);
      ShowSettings();
    });
  }

  read_twice_ = new QCheckBox(this);

  auto* button_row = new QHBoxLayout;
  for (int i = 0; i < kButtonCount; ++i) buttons_[i] = new QPushButton(this);
  button_row->addWidget(buttons_[kReceive]);
  button_row->addWidget(buttons_[kSend]);
  connect(buttons_[kReceive], &QPushButton::clicked, this, &JtagPage::Receive);
  connect(buttons_[kSend], &QPushButton::clicked, this, &JtagPage::Send);
  connect(buttons_[kIdentify], &QPushButton::clicked, this, &JtagPage::Identify);
  connect(buttons_[kEraseChip], &QPushButton::clicked, this, &JtagPage::EraseChip);
  backup_ = new QPushButton(this);
  restore_ = new QPushButton(this);
  auto* workshop_row = new QHBoxLayout;
  workshop_row->addWidget(backup_);
  workshop_row->addWidget(restore_);
  connect(backup_, &QPushButton::clicked, this, &JtagPage::Backup);
  connect(restore_, &QPushButton::clicked, this, &JtagPage::Restore);

  erase_group_ = new QGroupBox(this);
  auto* erase_layout = new QVBoxLayout(erase_group_);
  for (int i = 0; i < 2; ++i) {
    erase_methods_[i] = new QRadioButton(erase_group_);
    erase_layout->addWidget(erase_methods_[i]);
  }
  erase_layout->addWidget(buttons_[kEraseChip]);
  // Both states are set before the toggled connection is made, so showing the stored method does
  // not write to it.
  erase_methods_[1]->setChecked(session_.jtag.erase_method == EraseMethod::SingleCommand);
  erase_methods_[0]->setChecked(session_.jtag.erase_method == EraseMethod::ByBlocks);
  // One connection covers both buttons: they exclude each other inside the group, so choosing the
  // second one unchecks the first, which arrives here as on == false and stores SingleCommand.
  connect(erase_methods_[0], &QRadioButton::toggled, this, [this](bool on) {
    session_.jtag.erase_method = on ? EraseMethod::ByBlocks : EraseMethod::SingleCommand;
  });

  status_ = new StatusBox(this);

  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addWidget(source_group_);
  left->addWidget(read_twice_);
  left->addLayout(button_row);
  left->addWidget(buttons_[kIdentify]);
  left->addLayout(workshop_row);
  left->addWidget(erase_group_);
  left->addStretch(1);
  left->addWidget(status_);

  log_ = new LogViewWidget(session_, session_.jtag_log, this);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addWidget(log_, 1);

  progress_ = new QProgressBar(this);
  progress_->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(progress_);

  // The buttons were made before the erase methods they sit under: the Tab order follows the
  // page from top to bottom instead.
  QWidget::setTabOrder(erase_methods_[1], buttons_[kEraseChip]);
  QWidget::setTabOrder(buttons_[kEraseChip], log_);
  // Connected after the widgets are made, because ShowStatus uses the status box and the bar
  // without checking them for null.
  display_connection_ = session_.jtag.display.changed.Connect([this] { ShowStatus(); });
  Retranslate();
  ShowSettings();
}

JtagPage::~JtagPage() { session_.jtag.display.changed.Disconnect(display_connection_); }

void JtagPage::Retranslate() {
  const MessageCatalogue& t = session_.catalogue;
  address_caption_->setText(Q(t.Text(Key::FirmwareStatusAddressCaption)));
  length_caption_->setText(Q(t.Text(Key::LengthCaption)));
  source_group_->setTitle(Q(t.Text(Key::SourceGroupCaption)));
  for (int i = 0; i < 5; ++i) sources_[i]->setText(Q(t.Text(kSourceText[i])));
  read_twice_->setText(Q(Render(OwnText::ReadTwiceOption, t)));
  for (int i = 0; i < kButtonCount; ++i) {
    buttons_[i]->setText(Q(t.Text(kButtonText[i])));
    buttons_[i]->setToolTip(Q(Render(kButtonHint[i], t)));
  }
  backup_->setText(Q(Render(OwnText::BackupAction, t)));
  restore_->setText(Q(Render(OwnText::RestoreAction, t)));
  erase_group_->setTitle(Q(t.Text(Key::EraseMethodCaption)));
  erase_methods_[0]->setText(Q(t.Text(Key::EraseByBlocks)));
  erase_methods_[1]->setText(Q(t.Text(Key::EraseInOneCommand)));
  status_->Retranslate(t, Key::StatusGroupCaption, kStatusText);
  ShowStatus();  // the values are worded here too, in the new language
}

void JtagPage::ShowSettings() {
  const Settings& s = session_.settings;
  {
    // Without the blockers, setEditText would emit editTextChanged, and the edit handlers would
    // filter the text and store it over the setting being shown. The braces end the blocking
    // before the source buttons are updated.
    QSignalBlocker block_address(address_);
    QSignalBlocker block_length(length_);
    address_->setEditText(Q(s.DirecJtag));
    length_->setEditText(Q(s.LongJtag));
  }
  const JtagSource current = CurrentJtagSource(s);
  // Qt ignores unchecking the checked button of an exclusive set, so the old mark goes only when
  // the new one is set. From RamTable to File, step 0 has no effect and step 4 checks File, which
  // clears RamTable.
  for (int i = 0; i < 5; ++i) sources_[i]->setChecked(kSources[i] == current);
}

// Runs on each change of the text. The filtered form is stored first, and the box is rewritten
// only when the filter altered something, because setEditText moves the cursor to the end and
// would disturb typing in the middle of an accepted text. The blocker keeps that rewrite from
// calling this handler again.
void JtagPage::OnAddressEdited(const QString& text) {
  const std::string filtered = EditJtagAddress(text.toStdString());
  session_.settings.DirecJtag = filtered;
  if (Q(filtered) != text) {
    QSignalBlocker block(address_);
    address_->setEditText(Q(filtered));
  }
}

// Follows the same steps as OnAddressEdited with the length's own filter; the setting therefore
// holds the filtered text even while the box still shows the raw one.
void JtagPage::OnLengthEdited(const QString& text) {
  const std::string filtered = EditJtagLength(text.toStdString());
  session_.settings.LongJtag = filtered;
  if (Q(filtered) != text) {
    QSignalBlocker block(length_);
    length_->setEditText(Q(filtered));
  }
}

// A FocusOut seen here finishes the stored text, not the displayed one; the two agree because the
// edit handlers store each change. ShowSettings then displays the finished form, and the event
// still goes on to the base class, so the line edit handles its own loss of focus.
bool JtagPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    Settings& s = session_.settings;
    if (watched == address_->lineEdit()) s.DirecJtag = LeaveJtagAddress(s.DirecJtag);
    if (watched == length_->lineEdit()) s.LongJtag = LeaveJtagLength(s.LongJtag);
    ShowSettings();
  }
  return QWidget::eventFilter(watched, event);
}

void JtagPage::Receive() {
  JtagTransfers& transfers = session_.jtag_transfers;
  const JtagSource source = CurrentJtagSource(session_.settings);
  // The question is asked only when the chosen source would replace unsaved work. A false answer
  // from KeepUnsavedWork returns before a request is built, so nothing has been started or changed
  // by the transfer.
  if (auto holder = UnsavedWork::ReplacedBy(source);
      holder && !KeepUnsavedWork(this, session_, {*holder}, Replacing::Receive))
    return;
  // The read-twice choice is taken from the check box at the moment of the click. An empty result
  // ends the click quietly, with no context made.
  const auto request = transfers.ReceiveRequestFromPage(source, read_twice_->isChecked());
  if (!request) return;
  OperationContext ctx = session_.Context();
  transfers.Receive(*request, ctx);
}

void JtagPage::Send() {
  JtagTransfers& transfers = session_.jtag_transfers;
  const auto request = transfers.SendRequestFromPage(CurrentJtagSource(session_.settings));
  if (!request) return;
  OperationContext ctx = session_.Context();
  transfers.Send(*request, ctx);
}

void JtagPage::Identify() {
  OperationContext ctx = session_.Context();
  session_.jtag.IdentifyCpu({}, ctx);
}

// The address comes from the setting, which OnAddressEdited keeps current while the user types,
// and the method is the one stored by the radio buttons, so neither widget is read here.
void JtagPage::EraseChip() {
  ChipEraseRequest request;
  request.address = JtagFieldNumber(session_.settings.DirecJtag);
  request.method = session_.jtag.erase_method;
  OperationContext ctx = session_.Context();
  session_.jtag.EraseChip(request, ctx);
}

void JtagPage::Backup() {
  const QString dir =
      QFileDialog::getExistingDirectory(this, Q(Render(OwnText::BackupFolderTitle, session_.catalogue)));
  // A cancelled dialog returns an empty path, and no backup is started.
  if (!dir.isEmpty()) BackupInto(dir);
}

void JtagPage::BackupInto(const QString& dir) {
  BackupRequest request;
  // toStdString gives UTF-8 whatever the system's locale, so the receiving code gets folder names
  // with accents in that encoding.
  request.dir = dir.toStdString();
  request.program_version = TEVARRO_VERSION;
  OperationContext ctx = session_.Context();
  session_.backup.Start(request, ctx);
}

void JtagPage::Restore() {
  const QString dir =
      QFileDialog::getExistingDirectory(this, Q(Render(OwnText::RestoreFolderTitle, session_.catalogue)));
  if (!dir.isEmpty()) RestoreFrom(dir);
}

// Takes a folder already chosen, so the restore can run without the dialog that Restore opens.
void JtagPage::RestoreFrom(const QString& dir) {
  RestoreRequest request;
  request.dir = dir.toStdString();
  OperationContext ctx = session_.Context();
  session_.restore.Run(request, ctx);
}

void JtagPage::ShowStatus() {
  const JtagDisplay& d = session_.jtag.display;
  // These texts are not yet in a language; rendering them here with the current catalogue is what
  // lets Retranslate reword a status already on show. The initialiser below fills the fields by
  // position, so its Render calls must keep the order of the members.
  const JtagStatusTexts texts = StatusTexts(d);
  const MessageCatalogue& t = session_.catalogue;
  struct Worded {
    std::string task, address, errors, speed, time_left;
  } worded{Render(texts.task, t), Render(texts.address, t), Render(texts.errors, t), Render(texts.speed, t),
           Render(texts.time_left, t)};
  status_->Show(worded);
  // A block programmed whole may count past the range it belongs to; the bar stops at its end.
  const int maximum = static_cast<int>(std::clamp<std::int64_t>(d.progress_max, 0, INT32_MAX));
  // A progress_max of 3,000,000,000 has been cut to 2,147,483,647 and a negative one to 0. The
  // floor of 1 avoids the range 0 to 0, which QProgressBar draws as a busy indicator.
  progress_->setMaximum(std::max(maximum, 1));
  // With a maximum of 65,536, a progress of 70,000 is shown as 65,536; passed on unclamped, it
  // would be ignored and the bar would stay at its earlier value. With a maximum of 0 the value is
  // 0, an empty bar.
  progress_->setValue(static_cast<int>(std::clamp<std::int64_t>(d.progress, 0, maximum)));
  // Repainted here: during an operation no other event draws the page.
  progress_->repaint();
}

}  // namespace tevarro

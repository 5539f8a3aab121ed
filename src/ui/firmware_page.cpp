// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/firmware_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>
#include <limits>

#include "session/session.h"
#include "shell/catalogue_keys.h"
#include "shell/configuration_lists.h"
#include "ui/log_view_widget.h"
#include "ui/status_box.h"

namespace tevarro {

namespace {

// Builds the page's controls and keeps them in step with the session. Clicks on commands,
// addresses and sources go to session_.firmware_upload, the two check boxes write straight into
// the settings, and ShowChoices copies the settings back into the controls. The upload's
// status_changed signal leads to ShowStatus, which fills the status box and the bar. The session
// holds a callback into the page, so it must outlive the page, and the destructor has to remove
// that callback.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Parallel to kCommands: the loop index is both the caption's position and the button id, so entry
// 1 here must name the command at entry 1 there. kSourceText and kSources are paired the same way.
constexpr Key kCommandText[] = {Key::CommandDl, Key::CommandPl, Key::CommandFl};
constexpr FirmwareCommand kCommands[] = {FirmwareCommand::DL, FirmwareCommand::PL, FirmwareCommand::FL};
constexpr Key kSourceText[] = {Key::FlashTableSource, Key::FileSource};
constexpr FirmwareSource kSources[] = {FirmwareSource::ChannelList, FirmwareSource::File};
constexpr std::array<Key, StatusBox::kRows> kStatusText = {
    Key::FirmwareTaskCaption, Key::FirmwareStatusAddressCaption, Key::FirmwareErrorsCaption,
    Key::StatusSpeedCaption, Key::StatusTimeLeftCaption};
// The bar counts in steps of this many bytes when an image is larger than its int range.
int ProgressScale(std::uint64_t max) {
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  // The + 1 makes up for the division rounding down: 3,000,000,000 / 2,147,483,647 is 1, which
  // would still not fit, while a step of 2 gives the bar a maximum of 1,500,000,000.
  return max > limit ? static_cast<int>(max / limit + 1) : 1;
}

}  // namespace

FirmwarePage::FirmwarePage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  FirmwareUpload& upload = session_.firmware_upload;
  auto* left = new QVBoxLayout;

  command_group_ = new QGroupBox(this);
  auto* command_layout = new QVBoxLayout(command_group_);
  command_buttons_ = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    commands_[i] = new QRadioButton(command_group_);
    command_layout->addWidget(commands_[i]);
    command_buttons_->addButton(commands_[i], i);
  }
  connect(command_buttons_, &QButtonGroup::idClicked, this,
          [&upload](int id) { upload.ChooseCommand(kCommands[id]); });
  left->addWidget(command_group_);

  auto* address_row = new QHBoxLayout;
  address_caption_ = new QLabel(this);
  addresses_ = new QComboBox(this);  // a fixed list: not editable
  for (auto item : kFirmwareAddresses) addresses_->addItem(QString::fromLatin1(item.data(), static_cast<int>(item.size())));
  // activated comes only from the user's choice, so the setCurrentIndex in ShowChoices does not
  // lead back here. The redraw is needed because choosing an address can change the settings
  // behind the other controls.
  connect(addresses_, &QComboBox::activated, this, [this, &upload](int index) {
    upload.ChooseAddress(index);
    ShowChoices();
  });
  address_row->addWidget(address_caption_);
  address_row->addWidget(addresses_, 1);
  left->addLayout(address_row);

  two_phase_ = new QCheckBox(this);
  show_progress_ = new QCheckBox(this);
  // toggled also fires for setChecked, so ShowChoices can pass through here; it then stores the
  // value it has just read, which changes nothing.
  connect(two_phase_, &QCheckBox::toggled, this, [this](bool on) { session_.settings.Fase1y2 = on; });
  connect(show_progress_, &QCheckBox::toggled, this, [this](bool on) { session_.settings.Progreso = on; });
  left->addWidget(two_phase_);
  left->addWidget(show_progress_);

  source_group_ = new QGroupBox(this);
  auto* source_layout = new QVBoxLayout(source_group_);
  source_buttons_ = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    sources_[i] = new QRadioButton(source_group_);
    source_layout->addWidget(sources_[i]);
    source_buttons_->addButton(sources_[i], i);
  }
  connect(source_buttons_, &QButtonGroup::idClicked, this, [&upload](int id) { upload.ChooseSource(kSources[id]); });
  left->addWidget(source_group_);

  send_ = new QPushButton(this);
  check_ = new QPushButton(this);
  connect(send_, &QPushButton::clicked, this, [this, &upload] {
    OperationContext ctx = session_.Context();
    upload.Send(ctx);
  });
  connect(check_, &QPushButton::clicked, this, [this] {
    OperationContext ctx = session_.Context();
    session_.port_check.Start(PortCheckRequest{}, ctx);
  });
  left->addWidget(send_);
  left->addWidget(check_);

  status_ = new StatusBox(this);
  left->addWidget(status_);
  left->addStretch();

  log_ = new LogViewWidget(session_, session_.firmware_log, this);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addWidget(log_, 1);
  progress_ = new QProgressBar(this);
  progress_->setTextVisible(false);
  progress_->setRange(0, 1);
  progress_->setValue(0);
  auto* page = new QVBoxLayout(this);
  page->addLayout(top, 1);
  page->addWidget(progress_);

  status_connection_ = upload.status_changed.Connect([this] { ShowStatus(); });
  Retranslate();
  ShowChoices();
  ShowStatus();
}

FirmwarePage::~FirmwarePage() { session_.firmware_upload.status_changed.Disconnect(status_connection_); }

void FirmwarePage::ShowChoices() {
  const Settings& s = session_.settings;
  const bool commands[] = {s.FirmComando1, s.FirmComando2, s.FirmComando3};
  // No button checked when the settings choose none.
  command_buttons_->setExclusive(false);
  // An exclusive group refuses to uncheck its checked button, so with exclusivity on, the old
  // choice would stay marked when all three flags are false.
  for (int i = 0; i < 3; ++i) commands_[i]->setChecked(commands[i]);
  command_buttons_->setExclusive(true);
  // An index outside the list, such as the item count itself, becomes -1, which leaves the box
  // with nothing selected.
  addresses_->setCurrentIndex(s.FirmDireccion >= 0 && s.FirmDireccion < addresses_->count() ? s.FirmDireccion : -1);
  two_phase_->setChecked(s.Fase1y2);
  show_progress_->setChecked(s.Progreso);
  source_buttons_->setExclusive(false);
  sources_[0]->setChecked(s.UsarFirmPsFlash);
  // The group would accept two checked buttons at this moment; when both flags are set, the flash
  // table wins and the file button stays off.
  sources_[1]->setChecked(s.UsarFirmPsArchivo && !s.UsarFirmPsFlash);
  source_buttons_->setExclusive(true);
}

void FirmwarePage::ShowStatus() {
  const FirmwareStatus& s = session_.firmware_upload.status();
  status_->ShowMessages(s, session_.catalogue);
  const int scale = ProgressScale(s.progress_max);
  // Set before the value, because QProgressBar ignores a value above its maximum. A progress_max
  // of 0 becomes 1, since a range of 0 to 0 is drawn as a busy indicator.
  progress_->setMaximum(s.progress_max == 0 ? 1 : static_cast<int>(s.progress_max / static_cast<std::uint64_t>(scale)));
  progress_->setValue(static_cast<int>(s.progress / static_cast<std::uint64_t>(scale)));
  // The data phase runs inside a receive event: draw the new values now.
  progress_->repaint();
}

void FirmwarePage::Retranslate() {
  const auto& t = session_.catalogue;
  command_group_->setTitle(Q(t.Text(Key::CommandGroupCaption)));
  for (int i = 0; i < 3; ++i) commands_[i]->setText(Q(t.Text(kCommandText[i])));
  address_caption_->setText(Q(t.Text(Key::FirmwareAddressCaption)));
  two_phase_->setText(Q(t.Text(Key::TwoPhaseCaption)));
  show_progress_->setText(Q(t.Text(Key::ShowProgressCaption)));
  source_group_->setTitle(Q(t.Text(Key::SourceGroupCaption)));
  for (int i = 0; i < 2; ++i) sources_[i]->setText(Q(t.Text(kSourceText[i])));
  send_->setText(Q(t.Text(Key::FirmwareSendCaption)));
  check_->setText(Q(t.Text(Key::CheckLptCaption)));
  send_->setToolTip(Q(Render(OwnText::FirmwareSendHint, t)));
  check_->setToolTip(Q(Render(OwnText::CheckLptHint, t)));
  status_->Retranslate(t, Key::FirmwareStatusCaption, kStatusText);
  // ShowMessages words the status values from the catalogue, so they have to be written again
  // after a language change.
  if (progress_ != nullptr) ShowStatus();
}

}  // namespace tevarro

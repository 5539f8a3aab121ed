// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm1: the main window, its eight pages and the rules of its size.
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include "shell/message.h"

class QMessageBox;
class QPushButton;
class QShortcut;
class QTabWidget;

namespace tevarro {

class Session;
class StopFlag;
class AboutPage;
class ConfigurationPage;
class EepromPage;
class FirmwarePage;
class JtagPage;
class PicturePage;
class TuningPage;

// The pages in tab order; the index is what the settings keep as the active page.
enum PageIndex {
  kPageEeprom = 0,
  kPageFirmwareParallel = 1,
  kPageFirmwareJtag = 2,
  kPageTerminal = 3,
  kPageTuning = 4,
  kPagePicture = 5,
  kPageConfiguration = 6,
  kPageAbout = 7,
  kNumPages = 8,
};

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm1(Session& session, QWidget* parent = nullptr);
  ~TForm1() override;

  QTabWidget* Pages() const { return pages_; }
  QWidget* Page(PageIndex index) const;
  AboutPage* About() const { return about_; }
  ConfigurationPage* ConfigurationView() const { return configuration_; }
  EepromPage* EepromView() const { return eeprom_; }
  FirmwarePage* FirmwareView() const { return firmware_; }
  JtagPage* JtagView() const { return jtag_; }
  // Sets every caption from the message catalogue (at start and after a language change).
  void Retranslate();
  bool ViewsInitialised() const { return views_initialised_; }
  // The demonstration mode: the title and the port's description say that a simulated decoder
  // answers.
  void SetDemonstration(bool on);
  // The error of the last settings save at close, empty when it went well.
  const Message& LastSaveError() const { return last_save_error_; }
  // The stop request the session's operations poll (the one handed to it as the host's): the
  // stop button, shown while an operation holds the decoder's links, sets it. Without one there
  // is no stop button.
  void SetStopFlag(StopFlag* stop);
  QPushButton* StopButton() const { return stop_button_; }
  // The question asked when the window is closed while an operation runs; null when none is open.
  QMessageBox* CloseQuestion() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void InitialiseViews();
  void ApplyWorkTabs(bool enabled);
  void FitGridColumns();
  void UpdateMinimumSize();
  void UpdateTitle();
  void ApplyToolkitLanguage();
  void FollowBusyToken(bool held);
  void RequestStop();
  void AskToStopAndClose();

  Session& session_;
  QTabWidget* pages_ = nullptr;
  QWidget* page_widgets_[kNumPages] = {};
  AboutPage* about_ = nullptr;
  ConfigurationPage* configuration_ = nullptr;
  EepromPage* eeprom_ = nullptr;
  FirmwarePage* firmware_ = nullptr;
  JtagPage* jtag_ = nullptr;
  PicturePage* picture_ = nullptr;
  TuningPage* tuning_ = nullptr;
  bool views_initialised_ = false;
  bool closing_ = false;
  bool restoring_size_ = false;
  Message last_save_error_;
  int work_tabs_connection_ = 0;
  int jtag_page_connection_ = 0;
  int busy_connection_ = 0;
  StopFlag* stop_ = nullptr;
  QPushButton* stop_button_ = nullptr;
  QShortcut* stop_shortcut_ = nullptr;
  QPointer<QMessageBox> close_question_;
  // "Detener y cerrar" was chosen: the window closes once the operation has stopped.
  bool close_when_free_ = false;
  bool demonstration_ = false;
  // The toolkit's own texts (file dialogs, message-box buttons, the overwrite question) in the
  // language chosen on "Configuración".
  QTranslator toolkit_translator_;
  bool toolkit_translator_installed_ = false;
};

}  // namespace tevarro

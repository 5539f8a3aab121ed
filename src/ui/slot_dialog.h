// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the channel and transponder information dialogs share: a modal window that opens at the
// size it last had (kept in the settings, never below its minimum) and a channel list whose
// columns follow its width.
#include <QDialog>

class QLabel;
class QTableView;
class QVBoxLayout;

namespace tevarro {

class ChannelListModel;
class Session;

class SlotDialog : public QDialog {
  Q_OBJECT
 protected:
  // width and height are the settings that remember the size; min_* the smallest size allowed.
  SlotDialog(int& width, int& height, int min_width, int min_height, QWidget* parent);

  // Opens modally at the remembered size; true when accepted.
  bool ExecAtRememberedSize();
  virtual void Retranslate() = 0;

  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

  // The minimum is what the layout needs in this font and language, and never below the fixed one.
  void UpdateMinimumSize();
  // Adds the caption and the read-only list of channels (the ones on the slot's transponder).
  void AddChannelList(Session& session, QVBoxLayout* layout);

  QLabel* list_caption_ = nullptr;
  QTableView* list_ = nullptr;
  ChannelListModel* list_model_ = nullptr;

 private:
  void FitListColumns();

  int& width_;
  int& height_;
  int min_width_;
  int min_height_;
};

}  // namespace tevarro

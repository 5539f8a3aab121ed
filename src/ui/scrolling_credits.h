// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A box that scrolls a list of names upwards, one step every 50 ms while it is visible.
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace tevarro {

class ScrollingCredits : public QWidget {
  Q_OBJECT
 public:
  explicit ScrollingCredits(QStringList entries, QWidget* parent = nullptr);
  // Other entries (a language change), scrolling on from where they are.
  void SetEntries(QStringList entries) {
    entries_ = std::move(entries);
    update();
  }
  bool Animating() const { return timer_.isActive(); }
  int Offset() const { return offset_; }
  QSize sizeHint() const override { return {300, 150}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Step();

  QStringList entries_;
  QTimer timer_{this};
  int offset_ = 0;
  bool started_ = false;
};

}  // namespace tevarro

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Acerca de..." page: logo, version, the contributors scrolling by, and the contact note.
#include <QWidget>

class QLabel;

namespace tevarro {

class Session;
class ScrollingCredits;

class AboutPage : public QWidget {
  Q_OBJECT
 public:
  AboutPage(Session& session, QWidget* parent = nullptr);
  void Retranslate();
  // The version text takes its colour when the main window is first activated.
  void ColourVersionText();
  ScrollingCredits* Credits() const { return credits_; }
  QWidget* Panel() const { return panel_; }
  QLabel* VersionLabel() const { return version_; }

 private:
  Session& session_;
  QWidget* panel_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* contact1_ = nullptr;
  QLabel* contact2_ = nullptr;
  ScrollingCredits* credits_ = nullptr;
};

}  // namespace tevarro

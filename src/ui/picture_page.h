// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Imagen" page: the captured picture centred on the page, "Leer archivo..." and
// "Guardar como..." below it. The page stays usable while an operation runs elsewhere.
#include <QWidget>

class QLabel;
class QPushButton;

namespace tevarro {

class Session;

class PicturePage : public QWidget {
  Q_OBJECT
 public:
  PicturePage(Session& session, QWidget* parent = nullptr);
  ~PicturePage() override;

  QLabel* PictureLabel() const { return picture_; }
  QPushButton* ReadFileButton() const { return read_file_; }
  QPushButton* SaveAsButton() const { return save_as_; }
  // Captions from the message catalogue (at start and after a language change).
  void Retranslate();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowPicture();
  void PlaceControls();

  Session& session_;
  QLabel* picture_ = nullptr;
  QPushButton* read_file_ = nullptr;
  QPushButton* save_as_ = nullptr;
  int picture_connection_ = 0;
};

}  // namespace tevarro

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/section_chooser_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/message_catalogue.h"
#include "shell/catalogue_keys.h"

namespace tevarro {

// Offers a modal choice among rows and hands back the index of the row picked. ChooseSection fills
// the two-column list, makes the first row current and blocks in exec(). The Ok button and a
// double-click both end it through accept(), and the current row is read afterwards. The catalogue
// is held by reference, so it must outlive the dialog; its texts are read again at each show.
TForm4::TForm4(const MessageCatalogue& catalogue, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), catalogue_(catalogue) {
  setObjectName("TForm4");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  caption_ = new QLabel(this);
  list_ = new QTreeWidget(this);
  list_->setColumnCount(2);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  ok_ = new QPushButton(this);
  ok_->setDefault(true);
  layout->addWidget(caption_);
  layout->addWidget(list_);
  layout->addWidget(ok_, 0, Qt::AlignHCenter);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  resize(300, 220);
  Retranslate();
}

void TForm4::Retranslate() {
  setWindowTitle(QString::fromStdString(catalogue_.Text(Key::SectionChooserTitle)));
  caption_->setText(QString::fromStdString(catalogue_.Text(Key::ChooseSectionCaption)));
  list_->setHeaderLabels({QString::fromStdString(catalogue_.Text(Key::SectionHeading)), QString::fromStdString(catalogue_.Text(Key::ContentsHeading))});
  ok_->setText(QString::fromStdString(catalogue_.Text(Key::Ok)));
}

void TForm4::showEvent(QShowEvent* event) {
  Retranslate();
  QDialog::showEvent(event);
  // The zero timer puts the callback off until the event loop runs, after this show event has
  // returned, so on_shown meets a dialog that is already waiting and can accept it.
  if (on_shown) QTimer::singleShot(0, this, [this] { on_shown(*this); });
}

std::size_t TForm4::ChooseSection(const std::vector<SectionChoice>& rows) {
  list_->clear();
  for (const auto& r : rows)
    list_->addTopLevelItem(
        new QTreeWidgetItem(QStringList{QString::fromStdString(r.position_text), QString::fromStdString(r.signature)}));
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
  exec();
  // The current row decides, not exec()'s result. With no rows there is no current item, the
  // lookup gives -1 and 0 comes back, so the result is an index into rows only when rows is not
  // empty.
  int chosen = list_->indexOfTopLevelItem(list_->currentItem());
  return chosen < 0 ? 0 : static_cast<std::size_t>(chosen);
}

}  // namespace tevarro

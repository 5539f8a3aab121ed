// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>

namespace tevarro {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::optional<FileChoice> RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const std::string& filter,
                                        const std::string& initial_dir, const std::string& file_name,
                                        int filter_index) {
  QFileDialog dialog(parent);
  // The toolkit's own dialog speaks the language chosen in the program (a desktop's native one
  // would follow the desktop's); it asks before it overwrites a file, in that language.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  QStringList filters = ToQtNameFilters(filter);
  dialog.setNameFilters(filters);
  if (filter_index >= 1 && filter_index <= filters.size()) dialog.selectNameFilter(filters[filter_index - 1]);
  if (!initial_dir.empty()) dialog.setDirectory(Q(initial_dir));
  if (!file_name.empty()) dialog.selectFile(Q(file_name));
  auto update_suffix = [&dialog](const QString& name_filter) {
    // Give a typed name the extension of the chosen file type, as users expect of a save dialog.
    int open = name_filter.lastIndexOf('(');
    QString pattern = name_filter.mid(open + 1).chopped(1).section(' ', 0, 0);
    dialog.setDefaultSuffix(pattern.startsWith("*.") && pattern.count('*') == 1 ? pattern.mid(2) : QString());
  };
  if (mode == QFileDialog::AcceptSave) {
    update_suffix(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, update_suffix);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  FileChoice choice;
  choice.path = dialog.selectedFiles().first().toStdString();
  choice.filter_index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (choice.filter_index < 1) choice.filter_index = 1;
  return choice;
}

}  // namespace

QStringList ToQtNameFilters(const std::string& filter) {
  QStringList parts = Q(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    QString pattern = parts[i + 1];
    pattern.replace(';', ' ');
    QString qt_pattern = pattern;
    qt_pattern.replace("*.*", "*");
    // Drop a pattern already written into the description, so it does not show twice.
    QString shown = description;
    int paren = shown.lastIndexOf('(');
    if (paren > 0 && shown.endsWith(')')) shown = shown.left(paren).trimmed();
    out << shown + " (" + qt_pattern + ")";
  }
  return out;
}

QString QtDialogs::Spoken(const Message& text) const { return Q(Render(text, catalogue_)); }

int QtDialogs::Box(QMessageBox::Icon icon, const Message& text, QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton default_button) const {
  QMessageBox box(icon, "Tevarro", Spoken(text), buttons, parent_);
  // A file name or a decoder's reply inside a message is shown as it is, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(default_button);
  return box.exec();
}

void QtDialogs::ShowError(const Message& text) { Box(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok); }

void QtDialogs::ShowInformation(const Message& text) {
  Box(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::Beep() { QApplication::beep(); }

std::optional<FileChoice> QtDialogs::ChooseOpenFile(const std::string& filter, const std::string& initial_dir,
                                                    int filter_index) {
  return RunFileDialog(parent_, QFileDialog::AcceptOpen, filter, initial_dir, "", filter_index);
}

std::optional<FileChoice> QtDialogs::ChooseSaveFile(const std::string& filter, const std::string& initial_dir,
                                                    const std::string& file_name, int filter_index) {
  return RunFileDialog(parent_, QFileDialog::AcceptSave, filter, initial_dir, file_name, filter_index);
}

std::string QtDialogs::ClipboardText() { return QApplication::clipboard()->text().toStdString(); }

void QtDialogs::SetClipboardText(const std::string& text) { QApplication::clipboard()->setText(Q(text)); }

}  // namespace tevarro

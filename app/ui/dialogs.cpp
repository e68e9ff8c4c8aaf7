#include "app/ui/dialogs.hpp"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace zendri::ui {

void QtDialogs::show_info(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text);
}

void QtDialogs::show_error(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::critical(parent, title, text);
}

void QtDialogs::show_warning(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::warning(parent, title, text);
}

namespace {

bool ask(QWidget* parent, const QString& title, const QString& text, QMessageBox::StandardButton default_button) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(default_button);
  box.setEscapeButton(QMessageBox::No);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("예"));
  box.button(QMessageBox::No)->setText(QStringLiteral("아니요"));
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

bool QtDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
  return ask(parent, title, text, QMessageBox::Yes);
}

bool QtDialogs::ask_yes_no_to_delete(QWidget* parent, const QString& title, const QString& text) {
  return ask(parent, title, text, QMessageBox::No);
}

int QtDialogs::ask_choice(QWidget* parent, const QString& title, const QString& text,
                          const std::vector<QString>& answers) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
  std::vector<QAbstractButton*> buttons;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const bool last = i + 1 == answers.size();
    buttons.push_back(box.addButton(answers[i], last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
  }
  if (buttons.empty()) return -1;
  box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
  box.setEscapeButton(buttons.back());
  box.exec();
  const auto it = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  return static_cast<int>(it != buttons.end() ? it - buttons.begin() : static_cast<std::ptrdiff_t>(buttons.size()) - 1);
}

namespace {

// The extension of the first pattern of the first filter: "json" for
// "Zendri 프로파일 JSON (*.json);;모든 파일 (*)"; empty when it names none.
QString first_filter_suffix(const QString& filter) {
  const QString first = filter.section(QStringLiteral(";;"), 0, 0);
  const qsizetype open = first.lastIndexOf(QLatin1Char('('));
  if (open < 0) return {};
  const QString pattern = first.mid(open + 1).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')'));
  if (!pattern.startsWith(QStringLiteral("*."))) return {};
  const QString suffix = pattern.mid(2);
  if (suffix.isEmpty() || suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?'))) return {};
  return suffix;
}

}  // namespace

std::optional<QString> QtDialogs::open_file(QWidget* parent, const QString& title, const QString& filter,
                                            const QString& folder) {
  QFileDialog dialog(parent, title, folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> QtDialogs::save_file(QWidget* parent, const QString& title,
                                            const QString& suggested_name, const QString& filter,
                                            const QString& folder) {
  QFileDialog dialog(parent, title, folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setDefaultSuffix(first_filter_suffix(filter));
  dialog.selectFile(folder.isEmpty() ? suggested_name : QDir(folder).filePath(suggested_name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

}  // namespace zendri::ui

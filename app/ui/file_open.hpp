// "파일 열기": a CSV, TSV, TXT or xlsx file into the grid, through the open dialog
// (file_open_dialog.hpp), from the command or from a file dropped onto the grid.
// The file's rows replace the data rows as one undo step (SheetOpenStep); the
// grid grows to hold them and never shrinks. Refused while a run goes on.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

#include "app/sheets/sheet_source.hpp"

class QWidget;

namespace zendri::ui {

class Dialogs;
class OpenFileDialog;
class SheetGrid;

// What the open command uses of the window.
class FileOpenHost {
 public:
  virtual ~FileOpenHost() = default;
  virtual Dialogs& dialogs() = 0;
  virtual QWidget* dialog_parent() = 0;
  virtual SheetGrid& grid() = 0;
  // False while a run goes on (the grid takes no edit then).
  virtual bool can_edit() const = 0;
  virtual void update_status(const QString& text) = 0;
  // The data rows were replaced: run marks and offers speak of rows that are gone.
  virtual void sheet_replaced() = 0;
};

class FileOpener : public QObject {
  Q_OBJECT

 public:
  FileOpener(FileOpenHost& host, QObject* parent = nullptr);

  // The command: a file chooser, then the open dialog.
  void open_file();
  // The open dialog for `path` (a dropped file, or the chooser's answer).
  void open_path(const std::filesystem::path& path);
  // The rows straight into the grid as one undo step, without a dialog (the
  // command-line run). False when nothing was opened (a run goes on).
  // `rows_cost`: what the rows keep (texts_cost), when measured already.
  bool put_rows(sheets::TextRows rows, const QString& file_name, std::optional<std::size_t> rows_cost = std::nullopt);

  // Takes drops of files on `target` (the grid's viewport).
  void accept_drops_on(QWidget* target);

  // The folder the chooser opens in: the Documents folder, then the last one used.
  QString chooser_folder() const;
  static const QString OPEN_FILTER;

  // Called with each open dialog once shown (tests drive it from there).
  std::function<void(OpenFileDialog&)> on_dialog_shown;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FileOpenHost& host_;
  QString last_folder_;
};

}  // namespace zendri::ui

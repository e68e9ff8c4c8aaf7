// The open dialog "파일 열기": the file's name, the encoding used (text files; the
// user can choose another) or the sheet (workbooks with several), "첫 행은 제목",
// a preview of the first rows and the size, a progress bar, "열기" and "취소".
//
// Every read runs on a worker thread of its own (the window stays responsive);
// the dialog polls its progress. Nothing in the grid changes until "열기"; "취소"
// (or closing the dialog) abandons a read at once, and the worker drops whatever
// it still produces.
#pragma once

#include <QDialog>
#include <QString>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/sheets/sheet_file.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace zendri::ui {

// One read on the worker: what it was asked, how far it is, what it produced.
struct OpenReadJob {
  std::atomic<bool> cancel{false};
  std::atomic<double> progress{0.0};
  std::atomic<bool> done{false};
  std::mutex mutex;  // guards the results below until `done`
  std::unique_ptr<sheets::SheetFile> file;  // the file, handed back for the next read
  sheets::TextRows rows;
  std::size_t rows_cost = 0;  // texts_cost of rows, measured on the worker
  std::string error;  // the message of a bad file; empty on success
  bool cancelled = false;
};

class OpenFileDialog : public QDialog {
  Q_OBJECT

 public:
  OpenFileDialog(QWidget* parent, std::filesystem::path path);
  ~OpenFileDialog() override;

  // The rows to open (the title row left out when asked); valid once accepted.
  sheets::TextRows take_rows();
  // What the rows keep in memory (the undo step's cost), measured by the worker.
  std::size_t rows_cost() const { return rows_cost_; }
  // The message when the file could not be opened at all (the dialog then ends
  // rejected on its own); empty otherwise.
  const QString& failure() const { return failure_; }

  // What tests and the window look at.
  QComboBox* encoding_box() const { return encoding_box_; }
  QComboBox* sheet_box() const { return sheet_box_; }
  QCheckBox* header_box() const { return header_box_; }
  QTableWidget* preview() const { return preview_; }
  QPushButton* open_button() const { return open_button_; }
  QPushButton* cancel_button() const { return cancel_button_; }
  QProgressBar* progress_bar() const { return progress_; }
  QLabel* status_label() const { return status_; }
  bool reading() const { return job_ != nullptr; }
  // The encoding the shown rows were read with (text files).
  std::optional<sheets::TextEncoding> shown_encoding() const { return shown_encoding_; }

  void reject() override;

 signals:
  // A read has ended (shown, failed or cancelled).
  void read_finished();

 private:
  void start_read();
  void poll();
  void show_rows();
  void choice_changed();

  std::filesystem::path path_;
  std::unique_ptr<sheets::SheetFile> file_;  // between reads
  std::shared_ptr<OpenReadJob> job_;          // the read running, if any
  sheets::TextRows rows_;
  std::size_t rows_cost_ = 0;
  std::optional<sheets::TextEncoding> shown_encoding_;
  bool first_read_ = true;
  QString failure_;

  QLabel* file_label_ = nullptr;
  QLabel* encoding_label_ = nullptr;
  QComboBox* encoding_box_ = nullptr;
  QLabel* sheet_label_ = nullptr;
  QComboBox* sheet_box_ = nullptr;
  QCheckBox* header_box_ = nullptr;
  QTableWidget* preview_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* open_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
  QTimer* poll_timer_ = nullptr;
};

}  // namespace zendri::ui

// The run records of the window: every run gets a folder in the data folder's
// "records" with its report (report.csv, a line per row as it ends) and, as the
// profile chooses ("기록 사진"), pictures of the target after failed rows or after
// every row. Old runs go at start-up and at each run's start (the program
// settings' days and disk budget). At a run's end a short summary goes to the top
// of the run log; the card "실행 기록" under the log holds the choice,
// "기록 폴더 열기" (the latest run's folder) and "기록 삭제" (every run's records,
// after a question). A failed row's mark shows its picture.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/automation/engine.hpp"
#include "app/automation/run_records_recorder.hpp"
#include "app/common/app_settings.hpp"
#include "app/common/evidence_mode.hpp"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace zendri::ui {

class Dialogs;
class SpreadsheetApp;

// What the keeper uses of the window.
class RunRecordsHost {
 public:
  virtual ~RunRecordsHost() = default;
  virtual Dialogs& dialogs() = 0;
  virtual QWidget* dialog_parent() = 0;
  virtual void add_debug_message(const QString& text) = 0;
  virtual void update_status(const QString& text) = 0;
  // Puts lines at the top of the run log.
  virtual void put_summary(const std::vector<QString>& lines) = 0;

  // The profile's choice (none: as the after-row check decides), whether the
  // profile checks each row, and a new choice as an undo step.
  virtual std::optional<common::EvidenceMode> evidence_choice() const = 0;
  virtual bool row_check_on() const = 0;
  virtual void choose_evidence(std::optional<common::EvidenceMode> mode) = 0;

  // Calls `changed(running)` whenever the run starts or ends, while `context` lives.
  virtual void watch_run(QObject* context, std::function<void(bool running)> changed) = 0;
  virtual void set_run_records(std::shared_ptr<automation::RunRecorder> records) = 0;
  virtual platform::ScreenReader* screen() = 0;
  virtual platform::WindowSystem* windows() = 0;
  virtual automation::UiQueue* ui_queue() = 0;
  // Gives the failed rows' marks their pictures.
  virtual void show_pictures(std::function<QString(int grid_row)> picture_of) = 0;
  virtual bool open_url(const QUrl& url) = 0;
  virtual common::AppSettings app_settings() = 0;
};

class RunRecordsKeeper : public QObject {
  Q_OBJECT

 public:
  // Applies the retention and budget to what earlier runs left.
  RunRecordsKeeper(std::unique_ptr<RunRecordsHost> host, std::filesystem::path data_dir, QObject* parent = nullptr);
  ~RunRecordsKeeper() override;

  // The card "실행 기록"; the caller places it.
  QWidget* card() const { return card_; }
  QComboBox* evidence_box() const { return evidence_; }
  QPushButton* open_button() const { return open_; }
  QPushButton* delete_button() const { return delete_; }

  // A run is about to start its worker with this plan over these rows: its folder
  // is made (old runs go first) and the engine is given its records.
  void run_starting(const std::vector<automation::PlanEntry>& plan, const automation::RowData& rows);
  // Shows the profile's choice again (after a load, an undo, a redo).
  void show_choice();
  // "기록 폴더 열기": the latest run's folder, else the records folder.
  void open_folder();
  // "기록 삭제": asks, then deletes every run's records (not the run going on).
  void delete_records();

  const std::filesystem::path& records_root() const { return root_; }
  // The latest run's records (null before the first run).
  std::shared_ptr<automation::RunRecords> latest() const { return latest_; }
  // The picture of a grid row from the latest run that had the row, while it is
  // on disk (a run over chosen rows leaves the other rows' pictures).
  std::optional<std::filesystem::path> picture_of(int grid_row) const;
  // The summary of the latest run once it has been written out.
  QStringList last_summary() const { return summary_; }

 signals:
  // The latest run's summary went to the run log.
  void summary_shown();

 private:
  void build_card();
  void run_changed(bool running);
  void poll_end();
  void show_summary();
  void prune(const std::filesystem::path& keep);

  std::unique_ptr<RunRecordsHost> host_;
  std::filesystem::path data_dir_;
  std::filesystem::path root_;
  std::shared_ptr<automation::RunRecords> latest_;
  QStringList summary_;
  std::map<int, std::filesystem::path> earlier_pictures_;  // rows of earlier runs
  bool running_ = false;
  bool pruned_ = false;  // the runs past their days are gone already
  int end_polls_ = 0;
  QTimer* end_timer_ = nullptr;
  QWidget* card_ = nullptr;
  QComboBox* evidence_ = nullptr;
  QLabel* last_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* delete_ = nullptr;
};

// Makes the keeper for the window (from app/main): its card under the run log,
// told of every run's start.
// `open_url` opens the folder (QDesktopServices when empty; tests pass their own).
RunRecordsKeeper* attach_run_records(SpreadsheetApp& window, const std::filesystem::path& data_dir,
                                     std::function<bool(const QUrl&)> open_url = {});

}  // namespace zendri::ui

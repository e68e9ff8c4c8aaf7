// Keeps the window's work on disk and offers it back after a crash.
//
// While the window is open, its working state (document, cell texts, profile
// name) goes to the recovery file of this process's own folder (see
// editor/recovery_sessions.hpp) about 2 s after the last edit, at once after a
// paste, a shape change, a load and when a run starts. Edits are told, not polled:
// the host calls the keeper after every change of the history, the profile name
// and the run's state, and the keeper looks then. The window's thread only
// takes a snapshot (the document's copy and the grid's shared rows: nothing is
// copied that was not written since the last one); turning it into the file's text
// and writing it happen on the keeper's own thread. Runs report to the run journal
// of the same folder. A normal close removes the folder; a close during a run or
// a crash leaves it, and the next start offers it back ("이전 작업 복구").
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/automation/run_journal.hpp"
#include "app/automation/run_outcomes.hpp"
#include "app/editor/recovery_file.hpp"
#include "app/editor/recovery_sessions.hpp"
#include "app/editor/undo_history.hpp"

class QTimer;
class QWidget;

namespace zendri::ui {

class Dialogs;
class SheetGrid;
class RunOutcomeMarks;

// What the keeper uses of the window.
class RecoveryHost {
 public:
  virtual ~RecoveryHost() = default;
  virtual Dialogs& dialogs() = 0;
  virtual QWidget* dialog_parent() = 0;
  virtual void add_debug_message(const QString& text) = 0;
  virtual void update_status(const QString& text) = 0;

  // Every edit is a step of this history: a change of it is an edit.
  virtual const editor::UndoHistory& history() const = 0;
  // Calls `changed` after every change of the history, of the profile name and of
  // the run's state, for as long as `context` lives.
  virtual void watch_changes(QObject* context, std::function<void()> changed) = 0;
  virtual editor::EditorState document_state() const = 0;
  virtual std::vector<editor::SharedRow> shared_rows() = 0;
  virtual QString profile_name() const = 0;
  virtual SheetGrid* grid() = 0;
  virtual RunOutcomeMarks* marks() = 0;
  virtual bool run_in_progress() const = 0;
  virtual void set_run_recorder(std::shared_ptr<automation::RunRecorder> recorder) = 0;

  // Puts recovered work into the window as one undo step; false when it failed
  // (the host has said why).
  virtual bool restore_work(const profiles::Json& record, const QString& profile_name) = 0;
  // Puts the marks back; `check_row` (grid row number, 0: none) is the row whose
  // last action may or may not have arrived.
  virtual void restore_marks(const automation::JournalMarks& marks, int check_row) = 0;
  // "이어서 실행" of the window.
  virtual void resume_run() = 0;
};

class RecoveryKeeper : public QObject {
  Q_OBJECT

 public:
  static constexpr int SAVE_AFTER_EDIT_MS = 2000;

  // Opens this process's folder under `data_dir` (without one the keeper keeps
  // nothing and offers nothing), watches `close_watch` for its close.
  RecoveryKeeper(std::unique_ptr<RecoveryHost> host, std::filesystem::path data_dir, QObject* close_watch,
                 QObject* parent = nullptr);
  ~RecoveryKeeper() override;

  // Looks for work a Zendri left behind and offers it.
  void offer_at_start();
  // Takes a snapshot now and hands it to the writer.
  void save_now();
  // Waits until the writer has written every snapshot handed to it.
  void wait_idle();

  const editor::RecoverySession& session() const { return session_; }
  // Time the window's thread spent on the last snapshot, in ms.
  double last_snapshot_ms() const { return last_snapshot_ms_; }
  // Time the writer spent on its last file, in ms.
  double last_write_ms() const { return last_write_ms_.load(); }
  int write_failures() const { return write_failures_.load(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct HistoryMark {
    std::size_t count = 0, index = 0;
    const void* top = nullptr;
    const void* last = nullptr;
    bool operator==(const HistoryMark&) const = default;
  };

  // What changed since the last look (told by the host, or a failed write told by
  // the writer), once per turn of the event loop however often it was told.
  void look_soon();
  void look();
  void edited(int delay_ms);
  void marks_changed();
  automation::JournalMarks current_marks() const;
  void writer_loop();
  void finish_session();

  std::unique_ptr<RecoveryHost> host_;
  std::filesystem::path data_dir_;
  editor::RecoverySession session_;
  std::shared_ptr<automation::RunJournal> journal_;
  bool look_queued_ = false;
  QTimer* save_timer_ = nullptr;
  HistoryMark seen_;
  QString seen_name_;
  std::filesystem::path restored_aside_;  // the folder taken over at start
  bool run_at_close_ = false;
  bool run_seen_ = false;  // a run was going on when last looked
  bool closed_ = false;
  bool finished_ = false;
  double last_snapshot_ms_ = 0;
  int reported_failures_ = 0;

  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<editor::RecoverySnapshot> pending_;
  std::optional<automation::JournalMarks> pending_marks_;
  bool writing_ = false;
  bool stop_ = false;
  std::atomic<double> last_write_ms_{0};
  std::atomic<int> write_failures_{0};
};

// The keeper of a main window, with the window as its host; a child of it.
class SpreadsheetApp;
RecoveryKeeper* attach_recovery(SpreadsheetApp& window, const std::filesystem::path& data_dir);

}  // namespace zendri::ui

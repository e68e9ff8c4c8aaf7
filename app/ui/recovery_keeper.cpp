#include "app/ui/recovery_keeper.hpp"

#include <QCloseEvent>
#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/path_text.hpp"
#include "app/ui/run_outcomes.hpp"

namespace zendri::ui {

namespace fs = std::filesystem;
using automation::JournalReading;
using automation::RowState;

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

RecoveryKeeper::RecoveryKeeper(std::unique_ptr<RecoveryHost> host, fs::path data_dir, QObject* close_watch,
                               QObject* parent)
    : QObject(parent), host_(std::move(host)), data_dir_(std::move(data_dir)) {
  if (data_dir_.empty() || !session_.open(data_dir_)) {
    host_->add_debug_message(QStringLiteral("작업 복구 폴더를 만들 수 없어 이번 작업은 복구 파일에 보관되지 않습니다."));
    return;
  }
  journal_ = std::make_shared<automation::RunJournal>(session_.journal_file());
  host_->set_run_recorder(journal_);
  if (close_watch != nullptr) close_watch->installEventFilter(this);

  host_->watch_changes(this, [this] { look_soon(); });
  save_timer_ = new QTimer(this);
  save_timer_->setSingleShot(true);
  connect(save_timer_, &QTimer::timeout, this, &RecoveryKeeper::save_now);
  if (SheetGrid* grid = host_->grid()) {
    connect(grid, &SheetGrid::cells_pasted, this, [this] { edited(0); });
    connect(grid, &SheetGrid::shape_changed, this, [this] { edited(0); });
    connect(grid, &SheetGrid::rows_moved, this, [this] { edited(0); });
    connect(grid, &SheetGrid::columns_moved, this, [this] { edited(0); });
  }
  if (RunOutcomeMarks* marks = host_->marks()) {
    connect(marks, &RunOutcomeMarks::changed, this, &RecoveryKeeper::marks_changed);
  }
  const editor::UndoHistory& h = host_->history();
  seen_ = HistoryMark{h.count(), h.index(), h.index() > 0 ? h.step(h.index() - 1) : nullptr,
                      h.count() > 0 ? h.step(h.count() - 1) : nullptr};
  seen_name_ = host_->profile_name();
  writer_ = std::thread([this] { writer_loop(); });
}

RecoveryKeeper::~RecoveryKeeper() { finish_session(); }

void RecoveryKeeper::finish_session() {
  if (finished_) return;
  finished_ = true;
  if (!session_.is_open()) return;
  // A run still going on (or cut off by the close) is offered back next time.
  // The window may be half destroyed here: nothing of it is touched.
  const bool keep = closed_ ? run_at_close_ : run_seen_;
  {
    std::lock_guard lock(mutex_);
    if (!keep) {
      pending_.reset();
      pending_marks_.reset();
    }
    stop_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  if (keep) {
    session_.leave();
  } else {
    journal_->remove();
    session_.remove();
    std::error_code ignored;
    if (!restored_aside_.empty()) fs::remove_all(restored_aside_, ignored);
  }
}

bool RecoveryKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && !closed_) {
    closed_ = true;
    run_at_close_ = host_->run_in_progress();
    if (run_at_close_) save_now();
  }
  return QObject::eventFilter(watched, event);
}

void RecoveryKeeper::look_soon() {
  if (look_queued_) return;
  look_queued_ = true;
  QMetaObject::invokeMethod(this, [this] { look(); }, Qt::QueuedConnection);
}

void RecoveryKeeper::look() {
  look_queued_ = false;
  run_seen_ = host_->run_in_progress();
  const editor::UndoHistory& h = host_->history();
  const HistoryMark now{h.count(), h.index(), h.index() > 0 ? h.step(h.index() - 1) : nullptr,
                        h.count() > 0 ? h.step(h.count() - 1) : nullptr};
  const QString name = host_->profile_name();
  if (!(now == seen_) || name != seen_name_) {
    const bool load = now.top != nullptr && now.top != seen_.top && h.index() > 0 &&
                      h.step(h.index() - 1)->label().rfind("프로파일 불러오기", 0) == 0;
    seen_ = now;
    seen_name_ = name;
    edited(load ? 0 : SAVE_AFTER_EDIT_MS);
  }
  if (const int failures = write_failures_.load(); failures > reported_failures_) {
    if (reported_failures_ == 0) {
      host_->add_debug_message(QStringLiteral("복구 파일을 저장하지 못했습니다. 프로파일 저장으로 작업을 보관하세요."));
    }
    reported_failures_ = failures;
  }
}

void RecoveryKeeper::edited(int delay_ms) {
  if (save_timer_ == nullptr) return;
  if (delay_ms <= 0) {
    save_timer_->stop();
    save_now();
  } else {
    save_timer_->start(delay_ms);
  }
}

void RecoveryKeeper::save_now() {
  if (!session_.is_open()) return;
  const auto t0 = std::chrono::steady_clock::now();
  editor::RecoverySnapshot snapshot;
  snapshot.document = host_->document_state();
  snapshot.rows = host_->shared_rows();
  snapshot.profile_name = host_->profile_name().toStdString();
  snapshot.saved_at = editor::unix_now();
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(snapshot);
  }
  wake_.notify_all();
  last_snapshot_ms_ = ms_since(t0);
}

void RecoveryKeeper::wait_idle() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return (!pending_ && !pending_marks_ && !writing_) || !writer_.joinable(); });
}

void RecoveryKeeper::writer_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_.has_value() || pending_marks_.has_value() || stop_; });
    if (pending_marks_) {
      // Marks changed outside a run (a run's own begin waits for this one).
      automation::JournalMarks marks = std::move(*pending_marks_);
      pending_marks_.reset();
      writing_ = true;
      lock.unlock();
      journal_->begin(marks, false);
      lock.lock();
      writing_ = false;
      wake_.notify_all();
      continue;
    }
    if (!pending_) break;
    editor::RecoverySnapshot snapshot = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    lock.unlock();
    const auto t0 = std::chrono::steady_clock::now();
    try {
      editor::write_recovery_file(session_.work_file(), snapshot);
      last_write_ms_.store(ms_since(t0));
    } catch (const std::exception&) {
      write_failures_.fetch_add(1);
      // Said on the window's thread (queued: the writer never touches the window).
      QMetaObject::invokeMethod(this, [this] { look(); }, Qt::QueuedConnection);
    }
    snapshot = {};  // the rows' last references may go here, off the window's thread
    lock.lock();
    writing_ = false;
    wake_.notify_all();
  }
}

automation::JournalMarks RecoveryKeeper::current_marks() const {
  automation::JournalMarks out;
  RunOutcomeMarks* marks = host_->marks();
  SheetGrid* grid = host_->grid();
  if (marks == nullptr || grid == nullptr) return out;
  const automation::RunOutcomes& outcomes = marks->outcomes();
  out.run_rows = outcomes.run_rows();
  for (int row = 1; row <= grid->row_count(); ++row) {
    const RowState state = outcomes.state(row);
    if (state == RowState::none) continue;
    automation::JournalRow entry{row, state, outcomes.error(row), {}};
    if (auto point = outcomes.resume_point(row)) entry.point = *point;
    out.rows.push_back(std::move(entry));
  }
  return out;
}

void RecoveryKeeper::marks_changed() {
  if (!journal_) return;
  RunOutcomeMarks* marks = host_->marks();
  if (marks == nullptr) return;
  const automation::RunOutcomes& outcomes = marks->outcomes();
  run_seen_ = host_->run_in_progress();
  if (run_seen_) {
    // A run begins: every row of it waits. Its sheet and its marks go to disk
    // before its worker starts.
    const auto& rows = outcomes.run_rows();
    const bool fresh = !rows.empty() && !outcomes.running_row() &&
                       std::all_of(rows.begin(), rows.end(), [&](int r) { return outcomes.state(r) == RowState::waiting; });
    if (!fresh) return;
    // The marks of a run are only worth what the sheet beside them is: the
    // run's sheet is on disk before its first row.
    save_timer_->stop();
    save_now();
    wait_idle();
    journal_->begin(current_marks(), true);
    return;
  }
  // Written on the writer's thread: a paste that clears marks does not wait for
  // the disk.
  {
    std::lock_guard lock(mutex_);
    pending_marks_ = current_marks();
  }
  wake_.notify_all();
}

// ---------------------------------------------------------------------------
// The offer at start

void RecoveryKeeper::offer_at_start() {
  if (data_dir_.empty()) return;
  const std::int64_t now = editor::unix_now();
  std::vector<editor::LeftWork> left;
  try {
    left = editor::find_left_work(data_dir_, now);
  } catch (const std::exception&) {
    return;  // nothing is offered; nothing is lost either
  }
  Dialogs& dialogs = host_->dialogs();
  QWidget* parent = host_->dialog_parent();
  const QString title = QStringLiteral("이전 작업 복구");
  bool offered = false;
  for (editor::LeftWork& work : left) {
    if (offered) {
      // Only the newest is offered; the others are kept aside for a day.
      const fs::path kept = editor::put_aside(work, "declined", now);
      host_->add_debug_message(QStringLiteral("이전 작업 폴더를 하루 동안 보관합니다: %1").arg(path_text(kept)));
      continue;
    }
    std::optional<editor::RecoveredWork> sheet;
    QString sheet_problem;
    const fs::path work_file = work.folder / editor::RECOVERY_WORK_FILE;
    std::error_code ec;
    if (fs::exists(work_file, ec)) {
      try {
        sheet = editor::read_recovery_file(work_file);
      } catch (const std::exception& e) {
        sheet_problem = qtext(e.what());
      }
    }
    JournalReading journal;
    bool have_journal = false;
    QString journal_problem;
    const fs::path journal_file = work.folder / editor::RECOVERY_JOURNAL_FILE;
    if (fs::exists(journal_file, ec)) {
      journal = automation::read_journal(journal_file);
      have_journal = journal.status == JournalReading::Status::ok || journal.status == JournalReading::Status::damaged;
      if (journal.status != JournalReading::Status::ok) journal_problem = qtext(journal.message);
      if (have_journal && journal.marks.rows.empty()) have_journal = false;
    }
    const bool has_sheet = sheet && (sheet->has_content || have_journal);
    if (!sheet_problem.isEmpty() || !journal_problem.isEmpty()) {
      const bool nothing = !has_sheet;
      const fs::path kept = editor::put_aside(work, "damaged", now);
      QString text = QStringLiteral("지난번 작업의 복구 파일에 문제가 있어 따로 보관했습니다.\n");
      if (!sheet_problem.isEmpty()) text += QStringLiteral("\n작업 파일: %1").arg(sheet_problem);
      if (!journal_problem.isEmpty()) text += QStringLiteral("\n실행 기록: %1").arg(journal_problem);
      text += QStringLiteral("\n\n보관 위치: %1\n(하루 뒤에 지워집니다. 프로파일은 건드리지 않았습니다.)").arg(path_text(kept));
      dialogs.show_warning(parent, title, text);
      host_->add_debug_message(QStringLiteral("복구 파일을 따로 보관했습니다: %1").arg(path_text(kept)));
      if (nothing || !sheet) continue;
      // What could be read is still offered below, from memory.
      work.folder = kept;
    }
    if (!has_sheet) {
      // Nothing worth offering: an empty sheet and no marks.
      std::error_code ignored;
      if (work.claim) work.claim->release();
      if (sheet_problem.isEmpty() && journal_problem.isEmpty()) {
        fs::remove_all(work.folder, ignored);
        fs::remove(editor::lock_file_of(work.folder), ignored);
      }
      continue;
    }
    offered = true;

    // The question: what there is, and what the run had reached.
    QString text = QStringLiteral("Zendri가 지난번에 정상적으로 끝나지 않았습니다.\n");
    const QDateTime saved = QDateTime::fromSecsSinceEpoch(sheet->saved_at);
    text += QStringLiteral("%1에 보관된 작업을 되살릴 수 있습니다").arg(saved.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    std::size_t data_rows = 0;
    if (const auto it = sheet->record.find("sheet_data"); it != sheet->record.end() && it->is_object()) data_rows = it->size();
    text += QStringLiteral(" (데이터 %1행").arg(data_rows);
    if (!sheet->profile_name.empty()) text += QStringLiteral(", 프로파일 이름: %1").arg(qtext(sheet->profile_name));
    text += QStringLiteral(")");
    text += QStringLiteral(".\n");
    int done = 0, failed = 0, rest = 0;
    bool can_resume = false;
    if (have_journal) {
      for (const auto& row : journal.marks.rows) {
        if (row.state == RowState::done) ++done;
        if (row.state == RowState::failed) ++failed;
        if (row.state == RowState::interrupted || row.state == RowState::not_reached) ++rest;
      }
      can_resume = rest > 0;
      text += QStringLiteral("\n실행 기록: 완료 %1행, 오류 %2행, 남은 행 %3행").arg(done).arg(failed).arg(rest);
      if (journal.in_flight > 0) {
        text += QStringLiteral("\n확인 필요: %1행 - 마지막 입력이 대상 프로그램에 닿았는지 알 수 없습니다. "
                               "대상에서 이 행을 확인하세요.")
                    .arg(journal.in_flight - 1);
      }
    }
    std::vector<QString> answers{QStringLiteral("복구")};
    if (can_resume) answers.push_back(QStringLiteral("이어서 실행"));
    answers.push_back(QStringLiteral("복구하지 않음"));
    text += QStringLiteral("\n\n복구하지 않으면 이 작업은 하루 동안 보관된 뒤 지워집니다.");
    const int answer = dialogs.ask_choice(parent, title, text, answers);
    const bool restore = answer == 0 || (can_resume && answer == 1);
    if (!restore) {
      const fs::path kept = work.folder.filename().string().rfind("damaged-", 0) == 0 ? work.folder
                                                                                      : editor::put_aside(work, "declined", now);
      host_->update_status(QStringLiteral("이전 작업을 복구하지 않았습니다 (하루 동안 보관)."));
      host_->add_debug_message(QStringLiteral("이전 작업을 하루 동안 보관합니다: %1").arg(path_text(kept)));
      continue;
    }
    if (!host_->restore_work(sheet->record, qtext(sheet->profile_name))) {
      if (work.folder.filename().string().rfind("damaged-", 0) != 0) editor::put_aside(work, "declined", now);
      continue;
    }
    if (have_journal) host_->restore_marks(journal.marks, journal.in_flight);
    // Kept until this session ends normally: a crash before the first save of
    // the restored work would otherwise lose it.
    if (work.folder.filename().string().rfind("damaged-", 0) != 0) restored_aside_ = editor::put_aside(work, "restored", now);
    // The restored work is this session's from now on.
    save_now();
    marks_changed();
    host_->update_status(QStringLiteral("이전 작업을 복구했습니다."));
    if (have_journal) {
      QString line = QStringLiteral("이전 작업 복구: 완료 %1행, 오류 %2행, 남은 행 %3행").arg(done).arg(failed).arg(rest);
      if (journal.in_flight > 0) line += QStringLiteral(", 확인 필요: %1행").arg(journal.in_flight - 1);
      host_->add_debug_message(line);
    } else {
      host_->add_debug_message(QStringLiteral("이전 작업을 복구했습니다."));
    }
    if (can_resume && answer == 1) host_->resume_run();
  }
}

}  // namespace zendri::ui

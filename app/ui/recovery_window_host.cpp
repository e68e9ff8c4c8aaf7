// The recovery keeper's host over the main window: what it reads of the window
// and how recovered work goes back into it (the steps of a profile load).
#include <QLineEdit>
#include <QPointer>

#include "app/automation/engine.hpp"
#include "app/editor/profile_record.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/recovery_keeper.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/run_launcher.hpp"

namespace zendri::ui {

namespace {

class WindowRecoveryHost final : public RecoveryHost {
 public:
  explicit WindowRecoveryHost(SpreadsheetApp& window) : w_(window) {}

  Dialogs& dialogs() override { return w_.dialogs(); }
  QWidget* dialog_parent() override { return &w_; }
  void add_debug_message(const QString& text) override { w_.add_debug_message(text); }
  void update_status(const QString& text) override { w_.update_status(text); }

  const editor::UndoHistory& history() const override { return w_.sheet_editor().history(); }
  void watch_changes(QObject* context, std::function<void()> changed) override {
    // The editor outlives no window; the keeper may go first.
    w_.sheet_editor().watch_history([guard = QPointer<QObject>(context), changed] {
      if (guard) changed();
    });
    if (QLineEdit* entry = w_.profile_card().profile_name_entry()) {
      QObject::connect(entry, &QLineEdit::textChanged, context, [changed] { changed(); });
    }
    QObject::connect(&w_.run_controller(), &RunController::state_changed, context, [changed] { changed(); });
  }
  editor::EditorState document_state() const override { return w_.document().snapshot(); }
  std::vector<editor::SharedRow> shared_rows() override {
    return w_.grid() != nullptr ? w_.grid()->sheet_model()->shared_rows() : std::vector<editor::SharedRow>{};
  }
  QString profile_name() const override {
    QLineEdit* entry = w_.profile_card().profile_name_entry();
    return entry != nullptr ? entry->text() : QString();
  }
  SheetGrid* grid() override { return w_.grid(); }
  RunOutcomeMarks* marks() override { return w_.run_marks(); }
  bool run_in_progress() const override { return w_.automation_running(); }
  void set_run_recorder(std::shared_ptr<automation::RunRecorder> recorder) override {
    if (auto engine = w_.engine()) engine->run_recorder = std::move(recorder);
  }

  bool restore_work(const profiles::Json& record, const QString& name) override {
    std::unique_ptr<ProfileCardHost> host = w_.sheet_editor().make_profile_host();
    editor::ProfileRestore restored;
    bool loading = false;
    const QString label = QStringLiteral("이전 작업 복구");
    try {
      host->begin_load();
      loading = true;
      editor::EditorDocument& document = host->document();
      const editor::ProfileGrowth growth = editor::profile_growth(record, document.max_rows(), document.max_cols());
      if (growth.rows > 0) host->insert_rows_at(document.max_rows() + 1, growth.rows);
      if (growth.columns > 0) host->insert_columns_at(document.max_cols() + 1, growth.columns);
      editor::restore_profile_record(document, record, restored);
      for (const std::string& line : restored.log_lines) host->add_debug_message(QString::fromStdString(line));
      host->replace_sheet(std::move(restored.sheet));
      host->show_alignments();
      host->rebuild_config_header();
      host->show_start_action();
      if (QLineEdit* entry = w_.profile_card().profile_name_entry()) entry->setText(name);
      host->redraw_grid();
      loading = false;
      host->finish_load(label);
      // The restore is an undo step: Ctrl+Z, which the grid takes, must reach it.
      if (QWidget* grid = w_.grid()) grid->setFocus(Qt::OtherFocusReason);
      return true;
    } catch (const std::exception& e) {
      if (loading) host->finish_load(label);
      w_.dialogs().show_error(&w_, QStringLiteral("오류"),
                              QStringLiteral("이전 작업을 복구하지 못했습니다:\n%1").arg(QString::fromStdString(e.what())));
      return false;
    }
  }

  void restore_marks(const automation::JournalMarks& marks, int check_row) override {
    RunOutcomeMarks* run_marks = w_.run_marks();
    if (run_marks == nullptr || marks.rows.empty()) return;
    const int rows = w_.grid() != nullptr ? w_.grid()->row_count() : 0;
    std::vector<int> grid_rows;
    for (const auto& row : marks.rows) {
      if (row.grid_row >= 2 && row.grid_row <= rows) grid_rows.push_back(row.grid_row);
    }
    run_marks->start(grid_rows, false);
    for (const auto& row : marks.rows) {
      if (row.grid_row < 2 || row.grid_row > rows) continue;
      run_marks->apply(automation::RowOutcome{row.grid_row, row.state, row.error, row.point});
    }
    run_marks->end_early();
    if (check_row > 0) run_marks->mark_for_check(check_row);
  }

  void resume_run() override { w_.run_launcher().run_remaining_rows(); }

 private:
  SpreadsheetApp& w_;
};

}  // namespace

RecoveryKeeper* attach_recovery(SpreadsheetApp& window, const std::filesystem::path& data_dir) {
  return new RecoveryKeeper(std::make_unique<WindowRecoveryHost>(window), data_dir, &window, &window);
}

}  // namespace zendri::ui

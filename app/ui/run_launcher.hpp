// A run's launch and what follows it in the window, beside the run controller:
// the launch (the header taken strictly, the plan, the rows, the checks and the
// questions, the settings snapshot, the worker started through the controller),
// runs over chosen rows (the rest of a stopped run, the failed rows, the rows
// selected in the row index), the row outcome marks and the offers of the run
// card, the pause button, and the focus hand-back (which window had the focus
// before one of ours).
//
// It knows the place that holds it only through RunLauncherHost; the run's state
// is the controller's.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/automation/engine.hpp"
#include "app/automation/run_outcomes.hpp"
#include "app/common/window_binding.hpp"
#include "app/editor/document.hpp"
#include "app/ui/automation_runtime.hpp"

class QTimer;
class QWidget;

namespace zendri::ui {

class Dialogs;
class RunControlCard;
class RunController;
class RunOutcomeMarks;
class SheetGrid;

class RunLauncherHost {
 public:
  virtual ~RunLauncherHost() = default;
  virtual Dialogs& dialogs() = 0;
  virtual QWidget* dialog_parent() = 0;
  virtual void update_status(const QString& text) = 0;
  virtual void add_debug_message(const QString& text) = 0;
  // Empties the run log; false when there is none.
  virtual bool clear_run_log() = 0;
  // The header's widgets and the toolbar's start action into the document,
  // strictly: throws profiles::ColumnSettingsError on a bad number.
  virtual void sync_live_column_settings() = 0;
  virtual QString column_label(int column) = 0;
  // The header marks the entries of columns left out for want of a position.
  virtual void mark_missing_positions(const std::vector<int>& columns) = 0;
  // The position preview is not part of the screen a run acts on.
  virtual void hide_position_preview() = 0;
  // Told of each run before its worker starts (the run records).
  virtual void run_starting(const std::vector<automation::PlanEntry>& plan, const automation::RowData& rows) = 0;
};

// The rows a run over chosen rows goes over.
struct RowRequest {
  automation::RowScope scope;
  std::vector<int> grid_rows;
  automation::RowStarts starts;  // partly entered rows: where each goes on
};

class RunLauncher : public QObject {
 public:
  // How often the window asks which window has the focus.
  static constexpr int FOCUS_SAMPLE_MS = 100;

  RunLauncher(editor::EditorDocument& document, RunController& run,
              std::shared_ptr<automation::AutomationEngine> engine, const UiPlatform& platform, RunLauncherHost& host,
              QObject* parent = nullptr);

  // The parts it works with, once they exist (each may stay null).
  void set_grid(SheetGrid* grid) { grid_ = grid; }
  void set_marks(RunOutcomeMarks* marks);
  void set_card(RunControlCard* card) { card_ = card; }

  // "▶  자동화 시작" (request null) and the runs over chosen rows.
  void launch(const RowRequest* request);
  void run_remaining_rows();
  void run_failed_rows();
  void run_selected_rows();
  // The pause button and the pause key: pause after the current action, or go on.
  void toggle_pause();

  // What the run reports through the UI queue.
  void on_row_outcome(const automation::RowOutcome& outcome);
  void on_rows_ended();
  void on_paused(bool paused);
  // The run card's offers and pause button from the marks and the run's state.
  void update_extras();

  // The launch's checks, as the window names them.
  static std::pair<bool, QString> validate_plan(const std::vector<automation::PlanEntry>& plan,
                                                const automation::RowData& rows);
  automation::AutomationSettings settings_snapshot() const;

  // The focus hand-back: which top-level window had the keyboard focus last
  // before one of ours (0 when none is known), sampled every FOCUS_SAMPLE_MS once
  // started; our top-level windows, those shown so far included.
  void start_focus_sampling();
  platform::WindowHandle focus_before_us() const { return focus_before_us_; }
  std::vector<platform::WindowHandle> own_windows();
  // The window a captured position binds to: none on our own windows (a position
  // on one of them stays a plain screen position) nor where no window is.
  std::optional<common::WindowBinding> binding_at(int x, int y);
  void sample_focus();
  // The run learns where to hand the focus back (at each lead-in's end).
  void arm_focus_guard();

 private:
  std::vector<std::vector<std::string>> grid_rows() const;
  std::optional<automation::RowData> rows_for_request(const RowRequest& request) const;
  // Asks how to go on when the rest of a stopped run holds partly entered rows;
  // drops `request.starts` when the user wants them from their first column.
  bool ask_resume_question(RowRequest& request, const std::vector<automation::PlanEntry>& plan,
                           const automation::RowData& rows);

  editor::EditorDocument& document_;
  RunController& run_;
  std::shared_ptr<automation::AutomationEngine> engine_;
  const UiPlatform& platform_;
  RunLauncherHost& host_;
  SheetGrid* grid_ = nullptr;
  RunOutcomeMarks* marks_ = nullptr;
  RunControlCard* card_ = nullptr;
  platform::WindowHandle focus_before_us_ = 0;
  // Every top-level window of ours seen so far (a message box just closed may
  // still be named the active window for a moment).
  std::vector<platform::WindowHandle> own_windows_seen_;
  QTimer* focus_sample_job_ = nullptr;
};

}  // namespace zendri::ui

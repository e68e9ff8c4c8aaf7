// The hosts the window gives its components and controllers: each a few
// one-line calls into the window's own parts, so that no component knows the
// window.
#include <QLineEdit>
#include <QWheelEvent>

#include <memory>

#include "app/editor/undo_history.hpp"
#include "app/ui/capture_controller.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/footer_links.hpp"
#include "app/ui/header_host.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_launcher.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/sheet_sizes.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/position_preview.hpp"
#include "app/ui/selection_keys.hpp"
#include "app/ui/start_action_tools.hpp"
#include "app/ui/run_records_keeper.hpp"

namespace zendri::ui {

namespace {

class WindowSheetHost final : public SheetEditorHost {
 public:
  explicit WindowSheetHost(SpreadsheetApp& window) : w_(window) {}

  Dialogs& dialogs() override { return w_.dialogs(); }
  QWidget* dialog_parent() override { return &w_; }
  void update_status(const QString& text) override { w_.update_status(text); }
  void add_debug_message(const QString& text) override { w_.add_debug_message(text); }
  bool run_active() const override { return w_.automation_running(); }
  bool run_locks_edits() const override { return w_.run_controller().locks_edits(); }
  void sync_header_widgets() override {
    if (w_.has_config_header()) w_.config_header()._sync_column_settings_from_widgets(false);
  }
  void sync_live_column_settings() override { w_._sync_live_column_settings(); }
  void sync_sizes() override { w_._sync_sheet_dimension_cache(); }
  void show_sizes() override { w_._apply_sheet_dimensions(); }
  void show_alignments() override { w_._apply_alignment_cache(); }
  void show_note_row() override { w_.apply_note_row_display(); }
  void rebuild_header() override {
    w_.config_header().clear_label_cache();
    w_._setup_config_headers();
  }
  void show_header_column(int column) override { w_.config_header().show_column(column); }
  void sync_header_widths() override { w_.sync_header_widths(); }
  void show_start_action() override { w_.start_action_tools().show(); }
  void cancel_capture() override { w_.cancel_coord_input_mode(); }
  QString column_label(int column) override { return w_.get_column_label(column); }
  void forget_all_run_marks() override {
    if (RunOutcomeMarks* marks = w_.run_marks()) marks->clear();
  }
  void replaying_edits(bool replaying) override {
    if (RunOutcomeMarks* marks = w_.run_marks()) marks->set_replaying(replaying);
  }

 private:
  SpreadsheetApp& w_;
};

class WindowSizesHost final : public SheetSizesHost {
 public:
  explicit WindowSizesHost(SpreadsheetApp& window) : w_(window) {}

  void update_status(const QString& text) override { w_.update_status(text); }
  void add_debug_message(const QString& text) override { w_.add_debug_message(text); }
  bool restoring() const override { return w_.sheet_editor().restoring(); }
  void push_step(std::unique_ptr<editor::UndoStep> step) override { w_.sheet_editor().push_step(std::move(step)); }
  void fit_header(const std::vector<int>& widths, int index_width) override {
    if (w_.has_config_header()) w_.config_header()._fit_header_cells(widths, index_width);
  }
  void place_header(int offset) override {
    if (w_.has_config_header()) w_.config_header()._place_header_strip(offset);
  }

 private:
  SpreadsheetApp& w_;
};

class WindowHeaderHost final : public ConfigHeaderHost {
 public:
  WindowHeaderHost(SpreadsheetApp& window, SheetSizes& sizes, CaptureController& capture)
      : w_(window), sizes_(sizes), capture_(capture) {}

  void open_column_menu(int column, const QPoint& global_pos) override {
    w_.sheet_editor().open_column_menu(column, global_pos, w_.menu_hook);
  }
  void scroll_header_by_wheel(QWheelEvent* event) override { sizes_.scroll_by_wheel(event); }
  void coordinate_entry_clicked(int column, QLineEdit* entry) override { w_.on_coord_entry_click(column, entry); }
  void start_coordinate_clicked() override { w_.on_start_coord_click(); }
  void clear_start_coordinate() override { w_.clear_start_coordinate(); }
  void update_status(const QString& text) override { w_.update_status(text); }
  void show_header_column(int column) override { sizes_.show_column(column); }
  void end_capture_for(int column) override { capture_.end_for(column); }
  void record_step(std::unique_ptr<editor::UndoStep> step) override { w_.sheet_editor().record_step(std::move(step)); }
  void sync_header_widths() override { w_.sync_header_widths(); }
  platform::ScreenReader* screen_reader() override { return w_.ui_platform().screen; }
  platform::InputBackend* input_backend() override { return w_.ui_platform().input; }

 private:
  SpreadsheetApp& w_;
  SheetSizes& sizes_;
  CaptureController& capture_;
};

class WindowPreviewHost final : public PositionPreviewHost {
 public:
  explicit WindowPreviewHost(SpreadsheetApp& window) : w_(window) {}
  void update_status(const QString& text) override { w_.update_status(text); }
  QString column_label(int column) override { return w_.get_column_label(column); }

 private:
  SpreadsheetApp& w_;
};

class WindowSelectionHost final : public SelectionKeysHost {
 public:
  explicit WindowSelectionHost(SpreadsheetApp& window) : w_(window) {}
  Dialogs& dialogs() override { return w_.dialogs(); }
  QWidget* dialog_parent() override { return &w_; }
  void update_status(const QString& text) override { w_.update_status(text); }
  void rows_replaced(int first_grid_row, int last_grid_row) override {
    if (RunOutcomeMarks* marks = w_.run_marks()) marks->forget(first_grid_row, last_grid_row);
  }

 private:
  SpreadsheetApp& w_;
};

class WindowStartHost final : public StartActionHost {
 public:
  explicit WindowStartHost(SpreadsheetApp& window) : w_(window) {}
  void update_status(const QString& text) override { w_.update_status(text); }
  void push_step(std::unique_ptr<editor::UndoStep> step) override { w_.sheet_editor().push_step(std::move(step)); }
  void show_records_choice() override {
    if (w_.run_records != nullptr) w_.run_records->show_choice();
  }

 private:
  SpreadsheetApp& w_;
};

class WindowCaptureHost final : public CaptureHost {
 public:
  explicit WindowCaptureHost(SpreadsheetApp& window) : w_(window) {}

  void update_status(const QString& text) override { w_.update_status(text); }
  void add_debug_message(const QString& text) override { w_.add_debug_message(text); }
  std::optional<common::WindowBinding> binding_at(int x, int y) override {
    return w_.run_launcher().binding_at(x, y);
  }
  void hide_position_preview() override { w_.position_preview().hide(); }
  void show_start_window_mark() override { w_.start_action_tools().show_window_mark(); }
  // Out of the way: minimised (a window manager hides it) and below every other
  // window (without one); back as it was, in front. The window is never unmapped,
  // so it keeps its native window and its place.
  void step_aside(bool away) override {
    if (away) {
      aside_ = w_.isVisible() && !w_.isMinimized();
      if (!aside_) return;
      w_.showMinimized();
      w_.lower();
      return;
    }
    if (!aside_) return;
    aside_ = false;
    w_.showNormal();
    w_.raise();
    w_.activateWindow();
  }

 private:
  SpreadsheetApp& w_;
  bool aside_ = false;
};

class WindowFooterHost final : public FooterLinksHost {
 public:
  WindowFooterHost(SpreadsheetApp& window, const std::filesystem::path& settings_file)
      : w_(window), settings_file_(settings_file) {}

  void update_status(const QString& text) override { w_.update_status(text); }
  bool run_active() const override { return w_.run_controller().active(); }
  const common::AppSettings& app_settings() const override { return w_.app_settings(); }
  void apply_app_settings(const common::AppSettings& settings) override { w_.apply_app_settings(settings); }
  std::filesystem::path settings_file() const override { return settings_file_; }

 private:
  SpreadsheetApp& w_;
  const std::filesystem::path& settings_file_;  // the window's, set once its folder is known
};

}  // namespace

void SpreadsheetApp::_init_hosts() {
  footer_host_ = std::make_unique<WindowFooterHost>(*this, settings_file_);
  footer_ = new FooterLinks(this, *footer_host_, *dialogs_, open_url_, support_chat_url_);
  sheet_host_ = std::make_unique<WindowSheetHost>(*this);
  editor_ = std::make_unique<SheetEditor>(document_, *sheet_host_);
  sizes_host_ = std::make_unique<WindowSizesHost>(*this);
  sizes_ = new SheetSizes(document_, *sizes_host_, this);
  profile_host_ = editor_->make_profile_host();
  start_host_ = std::make_unique<WindowStartHost>(*this);
  start_tools_ = new StartActionTools(document_, *start_host_, this);
  selection_host_ = std::make_unique<WindowSelectionHost>(*this);
  selection_ = new SelectionKeys(document_, *selection_host_, this);
  preview_host_ = std::make_unique<WindowPreviewHost>(*this);
  preview_ = new PositionPreview(document_, platform_, *preview_host_, this);
  capture_host_ = std::make_unique<WindowCaptureHost>(*this);
  capture_ = new CaptureController(*capture_host_, document_, *editor_, this);
  header_host_ = std::make_unique<WindowHeaderHost>(*this, *sizes_, *capture_);
}

}  // namespace zendri::ui

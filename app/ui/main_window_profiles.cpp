// The profile card's host: what the card's commands use of the window. The
// commands read and change the window's own editor document and grid.
#include <QListWidget>

#include <memory>
#include <utility>

#include "app/ui/config_header.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"

namespace zendri::ui {

class WindowProfileHost final : public ProfileCardHost {
 public:
  explicit WindowProfileHost(SpreadsheetApp& window) : w_(window) {}

  Dialogs& dialogs() override { return w_.dialogs(); }
  QWidget* dialog_parent() override { return &w_; }
  void update_status(const QString& text) override { w_.update_status(text); }
  void add_debug_message(const QString& text) override { w_.add_debug_message(text); }

  void sync_live_column_settings() override { w_._sync_live_column_settings(); }
  void sync_sheet_dimension_cache() override { w_._sync_sheet_dimension_cache(); }

  editor::EditorDocument& document() override { return w_.document_; }
  editor::SheetTexts sheet_texts() const override { return w_.sheet_->get_sheet_data(); }

  // Loading grows the grid at its end; the document follows the grid's shape.
  bool insert_rows_at(int position, int count) override { return grow(Qt::Vertical, position, count); }
  bool insert_columns_at(int position, int count) override { return grow(Qt::Horizontal, position, count); }

  void begin_load() override { w_._begin_content_change(); }
  void finish_load(const QString& label) override { w_._finish_content_change(label); }

  void replace_sheet(editor::SheetTexts sheet) override {
    if (auto& change = w_.content_change_; change && !change->texts_taken) {
      // The old texts go into the load's undo step.
      change->texts = w_.sheet_->swap_sheet_data(std::move(sheet), w_.document_.max_rows(), w_.document_.max_cols());
      change->texts_taken = true;
    } else {
      w_.sheet_->set_sheet_data(std::move(sheet));
    }
    w_.forget_all_run_marks();  // the marks and the offers spoke of the old rows
    w_.apply_note_row_display();
    w_._apply_sheet_dimensions();
  }
  void show_alignments() override { w_._apply_alignment_cache(); }
  void rebuild_config_header() override {
    w_.header_->clear_label_cache();
    w_._setup_config_headers();
    w_.sync_header_widths();
  }
  void show_start_action() override { w_.show_start_action(); }
  void redraw_grid() override { w_.sheet_->redraw(); }

 private:
  bool grow(Qt::Orientation orientation, int position, int count) {
    if (w_.sheet_ == nullptr || count < 1) return false;
    const bool rows = orientation == Qt::Vertical;
    bool ok = false;
    {
      // The grid's shape notification must not fit the document on its own: the
      // insertion below does that with defaults for the new ones.
      const bool was = std::exchange(w_.restoring_document_, true);
      if (w_.content_change_) {
        // Part of a load: its one undo step puts the old shape back.
        ok = position >= 1 && position - 1 <= (rows ? w_.sheet_->row_count() : w_.sheet_->column_count());
        if (ok && rows) w_.sheet_->raw_insert_rows(position - 1, SheetRows(static_cast<size_t>(count)), {});
        if (ok && !rows) w_.sheet_->raw_insert_columns(position - 1, count, {}, {});
      } else {
        ok = rows ? w_.sheet_->insert_rows(position - 1, count) : w_.sheet_->insert_columns(position - 1, count);
      }
      w_.restoring_document_ = was;
    }
    if (!ok) {
      w_.dialogs().show_error(&w_, QStringLiteral("오류"),
                              rows ? QStringLiteral("행 추가 중 오류가 발생했습니다:\n")
                                   : QStringLiteral("열 추가 중 오류가 발생했습니다:\n"));
      return false;
    }
    if (rows) {
      w_.document_.insert_rows(position, count);
    } else {
      w_.document_.insert_columns(position, count);
    }
    return true;
  }

  SpreadsheetApp& w_;
};

std::unique_ptr<ProfileCardHost> make_profile_host(SpreadsheetApp& window) {
  return std::make_unique<WindowProfileHost>(window);
}

void SpreadsheetApp::save_profile() { profile_commands_->save_profile(); }
void SpreadsheetApp::load_profile() { profile_commands_->load_profile(); }
void SpreadsheetApp::delete_profile() { profile_commands_->delete_profile(); }
void SpreadsheetApp::export_profile() { profile_commands_->export_profile(); }
void SpreadsheetApp::import_profile() { profile_commands_->import_profile(); }
void SpreadsheetApp::refresh_profile_list() { profile_commands_->refresh_profile_list(); }

}  // namespace zendri::ui

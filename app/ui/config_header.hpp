// The configuration header above the grid: one cell of widgets per grid column
// (mode and coordinate, event, repeat and increment with the count, delay), built
// from the column records of the editor document only; the commit handlers, Tab
// navigation between the cells, clearing coordinates, and the syncs from the
// widgets back into the records.
//
// It owns its widgets, the column-letter cache and the strip's geometry. It reads
// and writes the document's column records and size cache, and asks the window
// for the few things that are the window's: the grid (widths, scrolling), the
// status line, the column menu and the coordinate capture.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/editor/document.hpp"
#include "app/profiles/column_settings.hpp"

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPoint;
class QPushButton;
class QStandardItemModel;
class QTimer;
class QWheelEvent;
class QWidget;

namespace zendri::ui {

class Panel;
class SettingSpinBox;
class ConfigHeaderHost;

// The event catalogue as the combo boxes show it.
const std::vector<QString>& event_option_texts();

class ConfigHeader : public QObject {
  Q_OBJECT

 public:
  static constexpr int ROW_HEIGHT = 28;          // config_header_row_height
  static constexpr int HEIGHT = 4 * ROW_HEIGHT;  // config_header_height
  static constexpr int INDEX_DEFAULT_WIDTH = 50;

  enum class SettingKind { repeat_count, delay };

  ConfigHeader(ConfigHeaderHost& host, editor::EditorDocument& document, QWidget* parent);
  ~ConfigHeader() override;

  // The band to place above the grid: the index strip and the clipping area that
  // holds the strip of header cells.
  QWidget* widget() const { return outer_; }

  // --- Build ---------------------------------------------------------------------
  // Builds the cells of columns 1..max_cols from the records, `widths` wide, the
  // index strip `index_width` wide (50 when 0).
  void _setup_config_headers(const std::vector<int>& widths, int index_width);
  // Header cells to the given widths side by side, the strip to their sum, the
  // index strip to the grid's row index; then the strip to the last offset.
  void _fit_header_cells(const std::vector<int>& widths, int index_width);
  // The strip moved to the grid's horizontal scroll offset (clamped).
  void _place_header_strip(int offset);
  int index_width() const { return _header_index_width; }

  // One column's cell shown again from its record (after undo or redo).
  void show_column(int column);

  // --- Column letters --------------------------------------------------------------
  QString get_column_label(int column);
  // Emptied after column insertion and deletion.
  void clear_label_cache() { _column_label_cache.clear(); }

  // --- Commit handlers and toggles ----------------------------------------------------
  void on_event_change(int column, const QString& text);
  void toggle_repeat_mode(int column);
  void toggle_increment_mode(int column);
  // `report`: show the status line (not when another window took the focus).
  void on_repeat_count_change(int column, const QString& text, bool report = true);
  void on_delay_change(int column, const QString& text, bool report = true);
  // Coordinate mode <-> input mode of a column.
  void toggle_mode(int column);
  // Delete / BackSpace in a column's coordinate entry.
  void clear_coordinate(int column);
  // "화면 확인": on takes the patch around the column's position from the screen
  // (config_header_screen.cpp), off forgets it; the retake button takes it again.
  void toggle_screen_check(int column);
  void retake_screen_check(int column);
  // The column's position becomes a plain screen position (an undo step).
  void unbind_window(int column);
  // Shows the column's bound mark as the record has it.
  void show_window_binding(int column);

  // --- Navigation -------------------------------------------------------------------
  void _move_event_combobox_focus(int column, int direction);
  void _focus_and_select_combobox(QComboBox* combo);
  void _move_setting_spinbox_focus(SettingKind kind, int column, int direction);
  void _focus_and_select_spinbox(SettingSpinBox* spinbox);

  // --- Widgets to records -------------------------------------------------------------
  // Throws profiles::ColumnSettingsError in strict mode.
  void _sync_column_settings_from_widgets(bool strict = false);
  profiles::ColumnSettingsSnapshot _snapshot_column_settings();
  void _restore_column_settings(const profiles::ColumnSettingsSnapshot* snapshot);

  // --- Looks the capture uses -----------------------------------------------------------
  // "normal" or "capture".
  static void set_entry_look(QLineEdit* entry, const char* look);
  // Every coordinate entry back to its resting look.
  void reset_entry_looks();
  // The entries of columns a start left out for want of a position, marked until
  // each has one (or needs none); replaces the earlier marks.
  void mark_missing_positions(const std::vector<int>& columns);
  bool marked_missing(int column) const { return _missing_positions.contains(column); }
  // The on/off look of a header toggle, with its text.
  static void style_toggle(QPushButton* button, bool on, const QString& text);

  // --- Widgets by column number (nullptr when the column has none) ------------------------
  QLineEdit* coord_entry(int column) const;
  QPushButton* mode_button(int column) const;
  QComboBox* event_combo(int column) const;
  QPushButton* repeat_button(int column) const;
  SettingSpinBox* repeat_spinbox(int column) const;
  QPushButton* increment_button(int column) const;
  SettingSpinBox* delay_spinbox(int column) const;
  QPushButton* screen_button(int column) const;
  QPushButton* retake_button(int column) const;
  QWidget* column_container(int column) const;
  int cell_count() const { return static_cast<int>(_header_cells.size()); }
  // How many of the cells have their widgets yet (those out of view are made
  // while the window is idle).
  int made_cell_count() const;
  QWidget* index_strip() const;
  QWidget* strip() const;           // header_frame
  QWidget* clipping_area() const;   // header_scroll_container
  // The key and mouse filter of the header widgets (also watches the start entry).
  QObject* input_filter() const;

 private:
  // The widgets of one header cell. Kept across builds: a build sets every value
  // they show from the column records again.
  struct HeaderCell {
    QPointer<QWidget> cell;
    QPushButton* mode = nullptr;
    QLineEdit* entry = nullptr;
    QComboBox* combo = nullptr;
    QPushButton* repeat = nullptr;
    SettingSpinBox* count = nullptr;
    QPushButton* increment = nullptr;
    SettingSpinBox* delay = nullptr;
    QPushButton* screen = nullptr;  // "화면 확인"
    QPushButton* retake = nullptr;  // takes the patch again
  };
  HeaderCell _create_header_cell(int col);
  void _reset_header_cell(HeaderCell& cell, const profiles::ColumnConfig& config, int x, int width);
  // The column's cell, made first when it has none yet (config_header_cells.cpp).
  const HeaderCell* cell_of(int column) const;
  // The column's cell only when it is made already.
  const HeaderCell* built_cell(int column) const;
  // What of the strip is in view, with some room either side: [left, right).
  std::pair<int, int> _view_span() const;
  int _cell_width(int column) const;
  void _ensure_cell(int column);
  void _build_cells_in_view();
  // The cells still missing, a few per idle turn (`after_build`: beginning a
  // while after the build).
  void _build_cells_later(bool after_build);
  void _build_some_cells();
  void _add_screen_check_widgets(HeaderCell& cell, int col, QWidget* row, QHBoxLayout* box, int toggle_width);
  void _show_screen_check(const HeaderCell& cell, const profiles::ColumnConfig& config);
  void _show_screen_check_of(int column);
  // Takes the patch for `column` and keeps it as one undo step named `label`.
  void _take_screen_patch(int column, const QString& label);
  // Runs `change` on the records of `columns` (every column when empty) and keeps
  // what it changed as one undo step named `label`.
  void edit_records(std::vector<int> columns, const QString& label, const std::function<void()>& change);
  std::string label_of(int column);
  // "missing" for a marked column still without a position, else "normal".
  // `config`: the record shown, when the caller has it at hand.
  const char* resting_look(int column, const profiles::ColumnConfig* config = nullptr);
  void refresh_entry_look(int column);

  ConfigHeaderHost& host_;
  editor::EditorDocument& document_;
  QObject* input_ = nullptr;  // key and mouse handling of the header widgets

  QWidget* outer_ = nullptr;  // header_outer_frame
  Panel* header_index_frame = nullptr;
  Panel* header_scroll_container = nullptr;
  Panel* header_frame = nullptr;
  QStandardItemModel* _event_options_model = nullptr;  // shared by the event combo boxes

  std::vector<HeaderCell> _header_cells;  // column n at index n - 1; cell is null until made
  std::vector<int> _cell_widths;           // the widths the cells were last given
  int _built_columns = 0;
  int _toggle_width = 0;                   // of the header toggles, once measured
  QTimer* _cell_builder = nullptr;
  std::map<int, QString> _column_label_cache;
  int _header_index_width = INDEX_DEFAULT_WIDTH;
  int _header_scroll_offset = 0;
  std::set<int> _missing_positions;
};

}  // namespace zendri::ui

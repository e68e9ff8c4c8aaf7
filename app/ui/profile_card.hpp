// The profile card "프로파일": the name entry, the buttons "저장", "삭제",
// "내보내기" and "가져오기", the profile list, and the six profile commands behind
// them.
//
// The card owns its widgets and the store path; it reads and writes the store
// file through the repository on every command (nothing is kept between
// commands) and turns the editor document and the sheet into a profile record
// and back through the record functions of the editor. What belongs to the rest
// of the window (the configuration header, the grid, the start action, the
// status bar and run log, the message boxes) it reaches through ProfileCardHost.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

#include "app/editor/profile_record.hpp"
#include "app/profiles/repository.hpp"

class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace zendri::ui {

class Dialogs;
class Panel;

// What the profile commands use of the window.
class ProfileCardHost {
 public:
  virtual ~ProfileCardHost() = default;

  // Message boxes and file choosers, modal to this widget.
  virtual Dialogs& dialogs() = 0;
  virtual QWidget* dialog_parent() = 0;
  virtual void update_status(const QString& text) = 0;
  virtual void add_debug_message(const QString& text) = 0;

  // Saving: the configuration header read strictly into the column records,
  // with the start coordinate and start event (throws
  // profiles::ColumnSettingsError with the user's message), and the size caches
  // brought up to date from the grid.
  virtual void sync_live_column_settings() = 0;
  virtual void sync_sheet_dimension_cache() = 0;
  virtual editor::EditorDocument& document() = 0;
  // The command changed the document outside the steps below (saving writes the
  // normalised event names back into the column records).
  virtual void document_changed() {}
  // The grid's texts, the note row first.
  virtual editor::SheetTexts sheet_texts() const = 0;

  // Loading, between begin_load and finish_load, which makes the whole load one
  // undo step (the sheet, settings, sizes and alignments as they were come back
  // with Ctrl+Z). The grid grows at its end through the insertion operations (each
  // reports its own failure and returns false); then the new texts replace the
  // grid's, the note row display and the sizes of the document are applied; then
  // the alignment maps, the configuration header and the start action are shown
  // as the document holds them.
  virtual void begin_load() {}
  virtual void finish_load(const QString& label) { (void)label; }
  virtual bool insert_rows_at(int position, int count) = 0;
  virtual bool insert_columns_at(int position, int count) = 0;
  virtual void replace_sheet(editor::SheetTexts sheet) = 0;
  virtual void show_alignments() = 0;
  virtual void rebuild_config_header() = 0;
  virtual void show_start_action() = 0;
  virtual void redraw_grid() = 0;
};

class ProfileCard : public QObject {
  Q_OBJECT

 public:
  // Builds the card inside `parent`; the caller places card() and fills the list
  // once the window is complete (refresh_profile_list).
  ProfileCard(QWidget* parent, ProfileCardHost& host, std::filesystem::path profiles_file);

  Panel* card() const { return card_; }
  QLineEdit* profile_name_entry() const { return name_entry_; }
  QPushButton* save_button() const { return save_button_; }
  QPushButton* delete_button() const { return delete_button_; }
  QPushButton* export_button() const { return export_button_; }
  QPushButton* import_button() const { return import_button_; }
  QListWidget* profile_listbox() const { return listbox_; }
  const std::filesystem::path& profiles_file() const { return profiles_file_; }

  // The six commands.
  void save_profile();
  void load_profile();
  void delete_profile();
  void export_profile();
  void import_profile();
  void refresh_profile_list();

  // The selected list entry's text, or else the name entry's text trimmed.
  QString _get_selected_or_named_profile() const;

  // The folder the export and import choosers open in: the user's Documents folder
  // until a file has been chosen, then the folder of the last file chosen.
  QString chooser_folder() const;

  // The dialogs' file types.
  static const QString EXPORT_FILTER;
  static const QString IMPORT_FILTER;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The selected entry's text; empty when nothing is selected.
  QString selected_name() const;
  void fill_list(const profiles::ProfileStore& store);
  void report_kept_aside(const std::filesystem::path& aside);
  // The window after a load that stopped half-way: shows what the document holds.
  void show_loaded_state(editor::ProfileRestore& restored);

  ProfileCardHost& host_;
  std::filesystem::path profiles_file_;
  Panel* card_ = nullptr;
  QLineEdit* name_entry_ = nullptr;
  QPushButton* save_button_ = nullptr;
  QPushButton* delete_button_ = nullptr;
  QPushButton* export_button_ = nullptr;
  QPushButton* import_button_ = nullptr;
  QListWidget* listbox_ = nullptr;
  QString last_folder_;
};

// Profile names in ascending order of Unicode code points (no locale collation).
std::vector<std::string> sorted_profile_names(const profiles::ProfileStore& store);

}  // namespace zendri::ui

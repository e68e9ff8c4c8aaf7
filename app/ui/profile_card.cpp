#include "app/ui/profile_card.hpp"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <system_error>
#include <tuple>
#include <utility>

#include "app/common/log_values.hpp"
#include "app/common/logging_config.hpp"
#include "app/profiles/column_settings.hpp"
#include "app/profiles/validator.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

namespace fs = std::filesystem;
using profiles::Json;
using profiles::ProfileStore;

const QString ProfileCard::EXPORT_FILTER = QStringLiteral("Zendri 프로파일 JSON (*.json);;모든 파일 (*)");
const QString ProfileCard::IMPORT_FILTER =
    QStringLiteral("Zendri 프로파일 (*.json, 이전 버전 *.zip) (*.json *.zip);;모든 파일 (*)");

namespace {

QString qtext(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
QString qtext(const char* text) { return QString::fromUtf8(text); }

std::string utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

fs::path path_of(const QString& text) {
  const std::string bytes = utf8(text);
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(bytes.data()), bytes.size()));
}

// A path as messages show it: with the system's own separators (backslashes on
// Windows, where the file choosers hand back forward slashes).
QString path_text(const fs::path& path) {
  const std::u8string bytes = path.u8string();
  return QDir::toNativeSeparators(
      QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

// The file name the export chooser proposes: the profile name made safe for a
// file name, then cut at a whole character to at most 100 UTF-16 units (Windows
// counts those, and the whole path must stay within its 260) and 250 bytes of
// UTF-8 (a Linux file name may have 255 with ".json"). Blanks and full stops left
// at the cut go too.
QString export_file_name(const std::string& profile_name) {
  constexpr qsizetype MAX_UNITS = 100;
  constexpr qsizetype MAX_BYTES = 250;
  QString base = qtext(profiles::_sanitize_profile_filename(profile_name));
  qsizetype bytes = 0;
  qsizetype end = 0;
  while (end < base.size()) {
    const bool pair = base[end].isHighSurrogate() && end + 1 < base.size() && base[end + 1].isLowSurrogate();
    const char32_t code = pair ? QChar::surrogateToUcs4(base[end], base[end + 1]) : base[end].unicode();
    const qsizetype width = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    const qsizetype units = pair ? 2 : 1;
    if (bytes + width > MAX_BYTES || end + units > MAX_UNITS) break;
    bytes += width;
    end += units;
  }
  if (end < base.size()) {
    base.truncate(end);
    while (!base.isEmpty() && (base.back() == QLatin1Char(' ') || base.back() == QLatin1Char('.'))) base.chop(1);
    if (base.isEmpty()) base = QStringLiteral("profile");
  }
  return base + QStringLiteral(".json");
}

bool store_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The look of the name entry: flat, a 1-pixel outline that turns ACCENT while focused.
QString name_entry_style() {
  return QStringLiteral(
             "QLineEdit { background: %1; color: %2; border: 1px solid %3; padding: 3px 3px;"
             " selection-background-color: %4; selection-color: %2; }"
             "QLineEdit:focus { border-color: %5; }")
      .arg(QLatin1String(Theme::SURFACE), QLatin1String(Theme::TEXT), QLatin1String(Theme::BORDER_STRONG),
           QLatin1String(Theme::ACCENT_SOFT), QLatin1String(Theme::ACCENT));
}

}  // namespace

std::vector<std::string> sorted_profile_names(const ProfileStore& store) {
  std::vector<std::string> names;
  if (!store.is_object()) return names;
  names.reserve(store.size());
  for (auto it = store.begin(); it != store.end(); ++it) names.push_back(it.key());
  // UTF-8 compared byte by byte orders by code point.
  std::sort(names.begin(), names.end());
  return names;
}

ProfileCard::ProfileCard(QWidget* parent, ProfileCardHost& host, fs::path profiles_file)
    : QObject(parent), host_(host), profiles_file_(std::move(profiles_file)) {
  auto [card, body] = make_card(parent, QStringLiteral("프로파일"));
  card_ = card;
  auto* box = new QVBoxLayout(body);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  // Slimmer buttons than elsewhere: on a laptop screen the list shows under them
  // without scrolling the column.
  body->setStyleSheet(QStringLiteral("QPushButton { padding-top: 4px; padding-bottom: 4px; }"));

  name_entry_ = new QLineEdit(body);
  name_entry_->setObjectName(QStringLiteral("profile_name_entry"));
  name_entry_->setFont(ui_font(10));
  name_entry_->setStyleSheet(name_entry_style());
  box->addWidget(name_entry_);
  box->addSpacing(6);

  const auto button_row = [body](const QString& a, const QString& b) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* first = new QPushButton(a, body);
    auto* second = new QPushButton(b, body);
    for (auto* button : {first, second}) {
      // Tab reaches them; a click leaves the focus where it was (an entry of the
      // header keeps it while the command's box or chooser is open).
      button->setFocusPolicy(Qt::TabFocus);
      button->setFont(ui_font(10, true));
      button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      row->addWidget(button, 1);
    }
    return std::make_tuple(row, first, second);
  };
  auto [row1, save, remove] = button_row(QStringLiteral("저장"), QStringLiteral("삭제"));
  save_button_ = save;
  delete_button_ = remove;
  box->addLayout(row1);
  box->addSpacing(4);
  auto [row2, exp, imp] = button_row(QStringLiteral("내보내기"), QStringLiteral("가져오기"));
  export_button_ = exp;
  import_button_ = imp;
  box->addLayout(row2);
  box->addSpacing(6);

  listbox_ = new QListWidget(body);
  listbox_->setObjectName(QStringLiteral("profile_listbox"));
  listbox_->setFont(ui_font(10));
  listbox_->setSelectionMode(QAbstractItemView::SingleSelection);
  listbox_->setFocusPolicy(Qt::StrongFocus);
  listbox_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  listbox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  listbox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  listbox_->setStyleSheet(
      QStringLiteral("QListWidget { background: %1; color: %2; border: 1px solid %3; outline: 0; }"
                     "QListWidget::item { padding: 1px 2px; border: none; }"
                     "QListWidget::item:selected { background: %4; color: %2; }")
          .arg(QLatin1String(Theme::SURFACE), QLatin1String(Theme::TEXT), QLatin1String(Theme::BORDER),
               QLatin1String(Theme::ACCENT_SOFT)));
  // Four names at least, however short the screen.
  listbox_->setMinimumHeight(4 * (QFontMetrics(listbox_->font()).lineSpacing() + 2) + 2);
  listbox_->viewport()->installEventFilter(this);
  box->addWidget(listbox_, 1);

  connect(save_button_, &QPushButton::clicked, this, [this] { save_profile(); });
  connect(delete_button_, &QPushButton::clicked, this, [this] { delete_profile(); });
  connect(export_button_, &QPushButton::clicked, this, [this] { export_profile(); });
  connect(import_button_, &QPushButton::clicked, this, [this] { import_profile(); });
}

bool ProfileCard::eventFilter(QObject* watched, QEvent* event) {
  // A double click with the left button on an entry loads it.
  if (watched == listbox_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      if (QListWidgetItem* item = listbox_->itemAt(mouse->position().toPoint())) {
        listbox_->setCurrentItem(item);
        item->setSelected(true);
        load_profile();
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

QString ProfileCard::selected_name() const {
  const QList<QListWidgetItem*> selected = listbox_->selectedItems();
  return selected.isEmpty() ? QString() : selected.front()->text();
}

QString ProfileCard::_get_selected_or_named_profile() const {
  if (!listbox_->selectedItems().isEmpty()) return selected_name();
  return name_entry_->text().trimmed();
}

void ProfileCard::fill_list(const ProfileStore& store) {
  listbox_->clear();
  for (const std::string& name : sorted_profile_names(store)) listbox_->addItem(qtext(name));
}

void ProfileCard::report_kept_aside(const fs::path& aside) {
  if (aside.empty()) return;
  host_.add_debug_message(QStringLiteral("읽을 수 없는 프로파일 파일을 보관했습니다: %1").arg(path_text(aside)));
}

// ---------------------------------------------------------------------------

void ProfileCard::refresh_profile_list() {
  listbox_->clear();
  if (!store_exists(profiles_file_)) return;
  try {
    fill_list(profiles::load_profiles(profiles_file_));
  } catch (const std::exception& e) {
    listbox_->clear();
    common::_safe_print(std::string("프로파일 목록 로드 오류: ") + common::masked_parse_error(e.what()));
  }
}

void ProfileCard::save_profile() {
  Dialogs& dialogs = host_.dialogs();
  QWidget* parent = host_.dialog_parent();
  const QString profile_name = name_entry_->text().trimmed();
  if (profile_name.isEmpty()) {
    dialogs.show_warning(parent, QStringLiteral("경고"), QStringLiteral("프로파일 이름을 입력하세요."));
    return;
  }
  try {
    host_.sync_live_column_settings();
  } catch (const std::exception& e) {
    dialogs.show_warning(parent, QStringLiteral("입력 오류"), qtext(e.what()));
    return;
  }
  host_.sync_sheet_dimension_cache();

  editor::ProfileRecordBuild built = editor::build_profile_record(host_.document(), host_.sheet_texts());
  host_.document_changed();
  if (!built.has_content) {
    dialogs.show_warning(parent, QStringLiteral("경고"), QStringLiteral("저장할 데이터나 설정이 없습니다."));
    return;
  }
  const auto [admissible, err_msg] = profiles::_validate_profile_data(built.record);
  if (!admissible) {
    dialogs.show_error(parent, QStringLiteral("저장 실패"),
                       QStringLiteral("유효하지 않은 설정 값이 있습니다:\n%1").arg(qtext(err_msg)));
    return;
  }

  try {
    ProfileStore store = profiles::load_profiles(profiles_file_);
    const std::string name = utf8(profile_name);
    if (store.contains(name) &&
        !dialogs.ask_yes_no_to_delete(
            parent, QStringLiteral("확인"),
            QStringLiteral("'%1' 프로파일이 이미 존재합니다.\n덮어쓰시겠습니까?").arg(profile_name))) {
      return;
    }
    store[name] = std::move(built.record);  // an existing profile keeps its place
    fs::path aside;
    profiles::save_profiles(profiles_file_, store, &aside);
    report_kept_aside(aside);
    fill_list(store);
    host_.update_status(QStringLiteral("프로파일 '%1' 저장 완료").arg(profile_name));
    dialogs.show_info(parent, QStringLiteral("완료"),
                      QStringLiteral("프로파일 '%1'이(가) 저장되었습니다.").arg(profile_name));
  } catch (const std::exception& e) {
    dialogs.show_error(parent, QStringLiteral("오류"), QStringLiteral("프로파일 저장 중 오류 발생:\n%1").arg(qtext(e.what())));
  }
}

void ProfileCard::load_profile() {
  Dialogs& dialogs = host_.dialogs();
  QWidget* parent = host_.dialog_parent();
  if (listbox_->selectedItems().isEmpty()) {
    dialogs.show_warning(parent, QStringLiteral("경고"), QStringLiteral("불러올 프로파일을 선택하세요."));
    return;
  }
  const QString profile_name = selected_name();
  if (!store_exists(profiles_file_)) {
    dialogs.show_error(parent, QStringLiteral("오류"), QStringLiteral("프로파일 파일이 존재하지 않습니다."));
    return;
  }
  editor::ProfileRestore restored;
  bool restoring = false;
  bool loading = false;
  try {
    ProfileStore store = profiles::load_profiles(profiles_file_);
    const auto found = store.find(utf8(profile_name));
    if (found == store.end()) {
      dialogs.show_error(parent, QStringLiteral("오류"),
                         QStringLiteral("프로파일 '%1'을(를) 찾을 수 없습니다.").arg(profile_name));
      return;
    }
    const Json& record = *found;
    const auto [admissible, err_msg] = profiles::_validate_profile_data(record);
    if (!admissible) {
      dialogs.show_error(parent, QStringLiteral("프로파일 오류"),
                         QStringLiteral("유효하지 않은 프로파일 파일입니다:\n%1").arg(qtext(err_msg)));
      return;
    }
    name_entry_->setText(profile_name);

    // The grid grows to the profile's shape; it never shrinks.
    host_.begin_load();
    loading = true;
    editor::EditorDocument& document = host_.document();
    const editor::ProfileGrowth growth = editor::profile_growth(record, document.max_rows(), document.max_cols());
    if (growth.rows > 0) host_.insert_rows_at(document.max_rows() + 1, growth.rows);
    if (growth.columns > 0) host_.insert_columns_at(document.max_cols() + 1, growth.columns);

    restoring = true;
    editor::restore_profile_record(document, record, restored);
    restoring = false;
    for (const std::string& line : restored.log_lines) host_.add_debug_message(qtext(line));
    host_.replace_sheet(std::move(restored.sheet));
    host_.show_alignments();
    host_.rebuild_config_header();
    host_.show_start_action();
    name_entry_->setText(profile_name);
    host_.redraw_grid();
    loading = false;
    host_.finish_load(QStringLiteral("프로파일 불러오기 '%1'").arg(profile_name));
    host_.update_status(QStringLiteral("프로파일 '%1' 불러오기 완료").arg(profile_name));
    dialogs.show_info(parent, QStringLiteral("완료"),
                      QStringLiteral("프로파일 '%1'이(가) 불러와졌습니다.").arg(profile_name));
  } catch (const std::exception& e) {
    // What was taken over before the failure stays, and the window shows it.
    if (restoring) show_loaded_state(restored);
    // What was changed before the failure is one step, which Ctrl+Z takes back.
    if (loading) host_.finish_load(QStringLiteral("프로파일 불러오기 '%1'").arg(profile_name));
    dialogs.show_error(parent, QStringLiteral("오류"),
                       QStringLiteral("프로파일 불러오기 중 오류 발생:\n%1").arg(qtext(e.what())));
  }
}

void ProfileCard::show_loaded_state(editor::ProfileRestore& restored) {
  try {
    for (const std::string& line : restored.log_lines) host_.add_debug_message(qtext(line));
    if (restored.sheet_ready) host_.replace_sheet(std::move(restored.sheet));
    host_.show_alignments();
    host_.rebuild_config_header();
    host_.show_start_action();
    host_.redraw_grid();
  } catch (const std::exception&) {
    // The failure box that follows names the cause.
  }
}

void ProfileCard::delete_profile() {
  Dialogs& dialogs = host_.dialogs();
  QWidget* parent = host_.dialog_parent();
  if (listbox_->selectedItems().isEmpty()) {
    dialogs.show_warning(parent, QStringLiteral("경고"), QStringLiteral("삭제할 프로파일을 선택하세요."));
    return;
  }
  const QString profile_name = selected_name();
  // The question comes before the store file is looked at.
  if (!dialogs.ask_yes_no_to_delete(parent, QStringLiteral("확인"),
                                    QStringLiteral("프로파일 '%1'을(를) 삭제하시겠습니까?").arg(profile_name))) {
    return;
  }
  if (!store_exists(profiles_file_)) {
    dialogs.show_error(parent, QStringLiteral("오류"), QStringLiteral("프로파일 파일이 존재하지 않습니다."));
    return;
  }
  try {
    if (profiles::delete_profile(profiles_file_, utf8(profile_name))) {
      refresh_profile_list();
      host_.update_status(QStringLiteral("프로파일 '%1' 삭제 완료").arg(profile_name));
      dialogs.show_info(parent, QStringLiteral("완료"),
                        QStringLiteral("프로파일 '%1'이(가) 삭제되었습니다.").arg(profile_name));
    } else {
      dialogs.show_error(parent, QStringLiteral("오류"),
                         QStringLiteral("프로파일 '%1'을(를) 찾을 수 없습니다.").arg(profile_name));
    }
  } catch (const std::exception& e) {
    dialogs.show_error(parent, QStringLiteral("오류"), QStringLiteral("프로파일 삭제 중 오류 발생:\n%1").arg(qtext(e.what())));
  }
}

void ProfileCard::export_profile() {
  Dialogs& dialogs = host_.dialogs();
  QWidget* parent = host_.dialog_parent();
  const QString profile_name = _get_selected_or_named_profile();
  if (profile_name.isEmpty()) {
    dialogs.show_warning(parent, QStringLiteral("경고"), QStringLiteral("내보낼 프로파일을 선택하세요."));
    return;
  }
  if (!store_exists(profiles_file_)) {
    dialogs.show_error(parent, QStringLiteral("오류"), QStringLiteral("프로파일 파일이 존재하지 않습니다."));
    return;
  }
  try {
    const ProfileStore store = profiles::load_profiles(profiles_file_);
    const std::string name = utf8(profile_name);
    if (!store.contains(name)) {
      dialogs.show_error(parent, QStringLiteral("오류"),
                         QStringLiteral("프로파일 '%1'을(를) 찾을 수 없습니다.").arg(profile_name));
      return;
    }
    const std::optional<QString> file_path =
        dialogs.save_file(parent, QStringLiteral("프로파일 내보내기"), export_file_name(name), EXPORT_FILTER,
                          chooser_folder());
    if (!file_path) return;
    last_folder_ = QFileInfo(*file_path).absolutePath();
    profiles::export_profile_to_file(store, name, path_of(*file_path));
    host_.update_status(QStringLiteral("프로파일 '%1' 내보내기 완료").arg(profile_name));
    dialogs.show_info(parent, QStringLiteral("완료"),
                      QStringLiteral("프로파일이 내보내기 되었습니다.\n\n파일: %1").arg(QDir::toNativeSeparators(*file_path)));
  } catch (const std::exception& e) {
    dialogs.show_error(parent, QStringLiteral("오류"),
                       QStringLiteral("프로파일 내보내기 중 오류 발생:\n%1").arg(qtext(e.what())));
  }
}

QString ProfileCard::chooser_folder() const {
  if (!last_folder_.isEmpty() && QFileInfo(last_folder_).isDir()) return last_folder_;
  // Not the working folder: started from a shortcut that is the program's own
  // folder (C:\Program Files\Zendri), where a user keeps no files.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

void ProfileCard::import_profile() {
  Dialogs& dialogs = host_.dialogs();
  QWidget* parent = host_.dialog_parent();
  const std::optional<QString> file_path = dialogs.open_file(parent, QStringLiteral("프로파일 가져오기"), IMPORT_FILTER, chooser_folder());
  if (!file_path) return;
  last_folder_ = QFileInfo(*file_path).absolutePath();
  try {
    const ProfileStore imported = profiles::import_profiles_from_file(path_of(*file_path));
    if (imported.empty()) {
      dialogs.show_error(parent, QStringLiteral("오류"), QStringLiteral("파일에 프로파일 데이터가 없습니다."));
      return;
    }
    ProfileStore store = profiles::load_profiles(profiles_file_);
    int imported_count = 0, overwritten_count = 0, renamed_count = 0;
    for (auto it = imported.begin(); it != imported.end(); ++it) {
      const std::string& name = it.key();
      if (!store.contains(name)) {
        store[name] = it.value();
        ++imported_count;
        continue;
      }
      if (dialogs.ask_yes_no_to_delete(parent, QStringLiteral("확인"),
                                       QStringLiteral("'%1' 프로파일이 이미 존재합니다.\n덮어쓰시겠습니까?\n\n"
                                                      "'아니오'를 선택하면 다른 이름으로 추가합니다.")
                                           .arg(qtext(name)))) {
        store[name] = it.value();
        ++imported_count;
        ++overwritten_count;
      } else {
        store[profiles::_make_unique_profile_name(name, store)] = it.value();
        ++imported_count;
        ++renamed_count;
      }
    }
    fs::path aside;
    profiles::save_profiles(profiles_file_, store, &aside);
    report_kept_aside(aside);
    fill_list(store);

    QString result = QStringLiteral("가져오기 완료!\n\n추가됨: %1개").arg(imported_count);
    if (overwritten_count > 0) result += QStringLiteral("\n덮어씀: %1개").arg(overwritten_count);
    if (renamed_count > 0) result += QStringLiteral("\n이름 변경 추가: %1개").arg(renamed_count);
    host_.update_status(QStringLiteral("프로파일 가져오기 완료: %1개").arg(imported_count));
    dialogs.show_info(parent, QStringLiteral("완료"), result);
  } catch (const profiles::JsonParseError&) {
    dialogs.show_error(parent, QStringLiteral("오류"), QStringLiteral("올바른 JSON 파일이 아닙니다."));
  } catch (const std::exception& e) {
    dialogs.show_error(parent, QStringLiteral("오류"),
                       QStringLiteral("프로파일 가져오기 중 오류 발생:\n%1").arg(qtext(e.what())));
  }
}

}  // namespace zendri::ui

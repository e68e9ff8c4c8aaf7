#include "app/ui/file_open.hpp"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>

#include "app/ui/dialogs.hpp"
#include "app/ui/file_open_dialog.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/grid/sheet_open_step.hpp"
#include "app/ui/path_text.hpp"

namespace zendri::ui {

const QString FileOpener::OPEN_FILTER = QStringLiteral(
    "표 파일 (*.xlsx *.csv *.tsv *.txt);;Excel 통합 문서 (*.xlsx);;CSV 파일 (*.csv);;텍스트 파일 (*.tsv *.txt);;모든 파일 (*)");

namespace {

const QString kTitle = QStringLiteral("파일 열기");

// The one local file of a drop, if it is one.
std::optional<QString> dropped_file(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = mime->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  return urls.front().toLocalFile();
}

}  // namespace

FileOpener::FileOpener(FileOpenHost& host, QObject* parent) : QObject(parent), host_(host) {}

QString FileOpener::chooser_folder() const {
  if (!last_folder_.isEmpty()) return last_folder_;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void FileOpener::open_file() {
  if (!host_.can_edit()) {
    host_.update_status(QStringLiteral("자동화 실행 중에는 파일을 열 수 없습니다."));
    return;
  }
  const auto chosen = host_.dialogs().open_file(host_.dialog_parent(), kTitle, OPEN_FILTER, chooser_folder());
  if (!chosen) return;
  last_folder_ = QFileInfo(*chosen).absolutePath();
  open_path(path_of_text(*chosen));
}

void FileOpener::open_path(const std::filesystem::path& path) {
  if (!host_.can_edit()) {
    host_.update_status(QStringLiteral("자동화 실행 중에는 파일을 열 수 없습니다."));
    return;
  }
  const QString name = file_name_text(path);
  auto dialog = std::make_unique<OpenFileDialog>(host_.dialog_parent(), path);
  if (on_dialog_shown) {
    OpenFileDialog* shown = dialog.get();
    QTimer::singleShot(0, shown, [this, shown] { on_dialog_shown(*shown); });
  }
  const int result = dialog->exec();
  if (result != QDialog::Accepted) {
    if (!dialog->failure().isEmpty()) {
      host_.dialogs().show_error(host_.dialog_parent(), kTitle,
                                 QStringLiteral("'%1'을(를) 열 수 없습니다.\n\n%2").arg(name, dialog->failure()));
    } else {
      host_.update_status(QStringLiteral("파일 열기를 취소했습니다."));
    }
    return;
  }
  const std::size_t cost = dialog->rows_cost();
  sheets::TextRows rows = dialog->take_rows();
  dialog.reset();
  put_rows(std::move(rows), name, cost);
}

bool FileOpener::put_rows(sheets::TextRows rows, const QString& file_name, std::optional<std::size_t> rows_cost) {
  if (!host_.can_edit()) return false;
  SheetGrid& grid = host_.grid();
  auto step = std::make_unique<SheetOpenStep>(&grid, kTitle, std::move(rows), rows_cost);
  const int data_rows = step->data_rows();
  const int data_columns = step->data_columns();
  grid.undo_history()->push(std::move(step));
  host_.sheet_replaced();
  // Ctrl+Z belongs to the grid: with the focus left on the button or the dialog's
  // parent, the undo the message promises would do nothing.
  grid.setFocus(Qt::OtherFocusReason);
  const QLocale english(QLocale::English);
  host_.update_status(QStringLiteral("'%1'에서 %2행 × %3열을 열었습니다.")
                          .arg(file_name, english.toString(data_rows), english.toString(data_columns)));
  return true;
}

void FileOpener::accept_drops_on(QWidget* target) {
  target->setAcceptDrops(true);
  target->installEventFilter(this);
}

bool FileOpener::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDragMoveEvent*>(event);
    if (dropped_file(drag->mimeData()) && host_.can_edit()) {
      drag->acceptProposedAction();
      return true;
    }
  } else if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    if (const auto file = dropped_file(drop->mimeData())) {
      drop->acceptProposedAction();
      const std::filesystem::path path = path_of_text(*file);
      // After the drop has ended: the dialog is modal.
      QTimer::singleShot(0, this, [this, path] { open_path(path); });
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zendri::ui

#include "app/ui/app_icon.hpp"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "app/common/logging_config.hpp"
#include "app/common/paths.hpp"

namespace zendri::ui {

std::optional<QString> app_icon_path() {
  const auto found = common::_get_app_icon_path();
  if (!found) return std::nullopt;
  return QString::fromStdString(common::path_to_utf8(*found));
}

void console_line(std::string_view text) { common::_safe_print(text); }

namespace {

// The image of the icon file with the largest area (the first among equals); the
// image as read when the file lists no separate images.
QImage largest_icon_image(const QString& path, QString* error) {
  QImageReader reader(path);
  QImage best;
  qint64 best_area = -1;
  const int count = reader.imageCount();
  for (int i = 0; i < std::max(count, 1); ++i) {
    if (count > 0 && !reader.jumpToImage(i)) break;
    QImage image = reader.read();
    if (image.isNull()) continue;
    const qint64 area = static_cast<qint64>(image.width()) * image.height();
    if (area > best_area) {
      best = std::move(image);
      best_area = area;
    }
  }
  if (best.isNull()) best = QImage(path);
  if (best.isNull()) *error = reader.errorString();
  return best;
}

}  // namespace

const IconFile& read_icon_file(const QString& path) {
  // Read on the GUI thread only.
  struct Cached {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    IconFile file;
  };
  static Cached cached;
  const QFileInfo info(path);
  const qint64 size = info.exists() ? info.size() : -1;
  const QDateTime modified = info.lastModified();
  if (cached.path != path || cached.size != size || cached.modified != modified || cached.file.icon.isNull()) {
    cached = Cached{path, size, modified, {}};
    QIcon icon(path);
    if (!icon.availableSizes().isEmpty()) cached.file.icon = icon;
    cached.file.largest = largest_icon_image(path, &cached.file.largest_error);
  }
  return cached.file;
}

void _set_app_icon(QWidget* window) {
  const auto path = app_icon_path();
  if (!path) return;
  try {
    const QIcon icon = read_icon_file(*path).icon;
    if (icon.isNull()) throw std::runtime_error("cannot read " + path->toStdString());
    if (window != nullptr) {
      window->setWindowIcon(icon);
    } else {
      QApplication::setWindowIcon(icon);
    }
  } catch (const std::exception& e) {
    console_line(std::string("아이콘 설정 실패: ") + e.what());
  }
}

}  // namespace zendri::ui

// The window icon, set three ways: the icon file through Qt, the largest image of
// the file, and (Windows) the native big and small icons.
#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/ui/app_icon.hpp"
#include "app/ui/config_header.hpp"
#include "app/ui/main_window.hpp"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zendri::ui {

namespace {

// The image of the icon file with the largest area (the first among equals); the
// image as read when the file lists no separate images.
QImage largest_icon_image(const QString& path) {
  QImageReader reader(path);
  QImage best;
  qint64 best_area = -1;
  const int count = reader.imageCount();
  // A count of 0 still gives one pass, which reads without jumping first; a failed jump ends the
  // search with the best image so far.
  for (int i = 0; i < std::max(count, 1); ++i) {
    if (count > 0 && !reader.jumpToImage(i)) break;
    QImage image = reader.read();
    if (image.isNull()) continue;
    // Widening before the multiplication keeps large dimensions from overflowing int.
    const qint64 area = static_cast<qint64>(image.width()) * image.height();
    // Images of 16x16, 48x48 and 32x32 give areas 256, 2304 and 1024, so the second stays.
    if (area > best_area) {
      best = std::move(image);
      best_area = area;
    }
  }
  if (best.isNull()) best = QImage(path);
  if (best.isNull()) throw std::runtime_error(reader.errorString().toStdString());
  return best;
}

}  // namespace

// Without an icon path nothing changes. Each stage has its own try block, so a failure is logged
// and the next stage still runs; a later success replaces the icon set before it.
void SpreadsheetApp::_set_window_icon() {
  const auto found = app_icon_path();
  if (!found) return;
  const QString& icon_path = *found;
  const std::string path_text = icon_path.toStdString();

  try {
    const QIcon icon(icon_path);
    // QIcon does not throw for a file it cannot read, so an empty size list is turned into the
    // failure here.
    if (icon.availableSizes().isEmpty()) throw std::runtime_error("unreadable icon file");
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
  } catch (const std::exception& e) {
    console_line("창 아이콘 설정 실패 (" + path_text + "): " + e.what());
  }

  try {
    _window_icon_photo = QIcon(QPixmap::fromImage(largest_icon_image(icon_path)));
    setWindowIcon(_window_icon_photo);
    QApplication::setWindowIcon(_window_icon_photo);
  } catch (const std::exception& e) {
    console_line("아이콘 이미지 설정 실패 (" + path_text + "): " + e.what());
  }

#if defined(_WIN32)
  try {
    // winId() creates the native window if there is none yet, so the messages below have a target.
    HWND hwnd = reinterpret_cast<HWND>(winId());
    const std::filesystem::path native_path = icon_path.toStdWString();
    // The handles are reloaded only when the path differs from the last one. They stay in members
    // because WM_SETICON does not take ownership of an icon.
    if (_window_icon_handles_path != native_path) {
      _window_icon_handles[0] = LoadImageW(nullptr, native_path.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE);
      _window_icon_handles[1] = LoadImageW(nullptr, native_path.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE);
      _window_icon_handles_path = native_path;
    }
    // LoadImageW reports failure as null, and sending null would remove the icon, so each size is
    // checked separately.
    if (_window_icon_handles[0] != nullptr) {
      SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(_window_icon_handles[0]));
    }
    if (_window_icon_handles[1] != nullptr) {
      SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(_window_icon_handles[1]));
      SendMessageW(hwnd, WM_SETICON, 2 /* ICON_SMALL2 */, reinterpret_cast<LPARAM>(_window_icon_handles[1]));
    }
  } catch (const std::exception& e) {
    console_line("Windows 창 아이콘 설정 실패 (" + path_text + "): " + e.what());
  }
#endif
}

}  // namespace zendri::ui

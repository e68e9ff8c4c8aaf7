// The window icon, set three ways: the icon file through Qt, the largest image of
// the file, and (Windows) the native big and small icons.
#include <QApplication>
#include <QIcon>
#include <QPixmap>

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

void SpreadsheetApp::_set_window_icon() {
  const auto found = app_icon_path();
  if (!found) return;
  const QString& icon_path = *found;
  const std::string path_text = icon_path.toStdString();

  // Read once for every call while the file stays the same.
  const IconFile& file = read_icon_file(icon_path);
  try {
    const QIcon& icon = file.icon;
    if (icon.isNull()) throw std::runtime_error("unreadable icon file");
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
  } catch (const std::exception& e) {
    console_line("창 아이콘 설정 실패 (" + path_text + "): " + e.what());
  }

  try {
    if (file.largest.isNull()) throw std::runtime_error(file.largest_error.toStdString());
    _window_icon_photo = QIcon(QPixmap::fromImage(file.largest));
    setWindowIcon(_window_icon_photo);
    QApplication::setWindowIcon(_window_icon_photo);
  } catch (const std::exception& e) {
    console_line("아이콘 이미지 설정 실패 (" + path_text + "): " + e.what());
  }

#if defined(_WIN32)
  try {
    HWND hwnd = reinterpret_cast<HWND>(winId());
    const std::filesystem::path native_path = icon_path.toStdWString();
    if (_window_icon_handles_path != native_path) {
      _window_icon_handles[0] = LoadImageW(nullptr, native_path.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE);
      _window_icon_handles[1] = LoadImageW(nullptr, native_path.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE);
      _window_icon_handles_path = native_path;
    }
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

// The program icon: where icon.ico is found, and setting it on a window.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include <optional>
#include <string_view>

class QWidget;

namespace zendri::ui {

inline constexpr const char* APP_ICON_FILE_NAME = "icon.ico";

// icon.ico among the installed files (share/zendri beside the executable's
// folder), else beside the executable; nullopt when neither holds it.
std::optional<QString> app_icon_path();

// An icon file as read: the icon with every image of the file (null when none
// could be read) and the file's largest image (null with `largest_error` when it
// could not be read).
struct IconFile {
  QIcon icon;
  QImage largest;
  QString largest_error;
};

// The icon file at `path`, read once and kept while the file stays the same
// (its size and modification time): the start sets the icon on the application
// and the window several times, and decoding every image of the file each time
// was a large part of the way to the first frame.
const IconFile& read_icon_file(const QString& path);

// Sets the program icon on `window`, or on the application (every window created
// later) when `window` is null. Nothing happens without an icon file; a failure
// writes "아이콘 설정 실패: {e}" to the console and start-up goes on.
void _set_app_icon(QWidget* window);

// One line on the console output; never fails, never throws.
void console_line(std::string_view text);

}  // namespace zendri::ui

// The program icon: where icon.ico is found, and setting it on a window.
#pragma once

#include <QString>

#include <optional>
#include <string_view>

class QWidget;

namespace zendri::ui {

inline constexpr const char* APP_ICON_FILE_NAME = "icon.ico";

// icon.ico among the installed files (share/zendri beside the executable's
// folder), else beside the executable; nullopt when neither holds it.
std::optional<QString> app_icon_path();

// Sets the program icon on `window`, or on the application (every window created
// later) when `window` is null. Nothing happens without an icon file; a failure
// writes "아이콘 설정 실패: {e}" to the console and start-up goes on.
void _set_app_icon(QWidget* window);

// One line on the console output; never fails, never throws.
void console_line(std::string_view text);

}  // namespace zendri::ui

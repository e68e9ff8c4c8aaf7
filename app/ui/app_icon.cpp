#include "app/ui/app_icon.hpp"

#include <QApplication>
#include <QIcon>
#include <QWidget>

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

void _set_app_icon(QWidget* window) {
  const auto path = app_icon_path();
  if (!path) return;
  try {
    const QIcon icon(*path);
    if (icon.availableSizes().isEmpty()) throw std::runtime_error("cannot read " + path->toStdString());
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

#include "app/ui/app_icon.hpp"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

namespace zendri::ui {

std::optional<QString> app_icon_path() {
  const QString exe_dir = QCoreApplication::applicationDirPath();
  const QString name = QString::fromLatin1(APP_ICON_FILE_NAME);
  const QString candidates[] = {
      QDir(exe_dir).filePath(QStringLiteral("../share/zendri/") + name),
      QDir(exe_dir).filePath(name),
  };
  for (const QString& candidate : candidates) {
    const QFileInfo info(candidate);
    if (info.isFile()) return info.absoluteFilePath();
  }
  return std::nullopt;
}

void console_line(std::string_view text) {
  if (stderr == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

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

// A path as Qt shows it and a chosen file's text as a path, without loss on
// either system (UTF-8 file names here, UTF-16 on Windows).
#pragma once

#include <QString>

#include <filesystem>

namespace zendri::ui {

inline QString path_text(const std::filesystem::path& p) {
#if defined(_WIN32)
  return QString::fromStdWString(p.wstring());
#else
  return QString::fromStdString(p.string());
#endif
}

inline QString file_name_text(const std::filesystem::path& p) { return path_text(p.filename()); }

inline std::filesystem::path path_of_text(const QString& text) {
#if defined(_WIN32)
  return std::filesystem::path(text.toStdWString());
#else
  return std::filesystem::path(text.toStdString());
#endif
}

}  // namespace zendri::ui

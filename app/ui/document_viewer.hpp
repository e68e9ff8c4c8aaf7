// The document viewer: a read-only window of the program's own that shows a
// Markdown document shipped with the program (the open-source notices) as clean,
// formatted text. Documents are never handed to another application.
#pragma once

#include <QPoint>
#include <QString>

#include "app/common/paths.hpp"

class QWidget;

namespace zendri::ui {

class Dialogs;

inline constexpr int DOCUMENT_VIEWER_WIDTH = 760;
inline constexpr int DOCUMENT_VIEWER_HEIGHT = 680;
// Where the viewer opens when its parent's place cannot be read.
inline constexpr int DOCUMENT_VIEWER_FALLBACK_X = 120;
inline constexpr int DOCUMENT_VIEWER_FALLBACK_Y = 80;

// Finds the enclosed file `file_name`, reads it as UTF-8 and opens a viewer
// titled `title` centred over `parent`; it stays above the parent and closes with
// its button "닫기" or the Escape key. Every call opens a further viewer. When the
// file is missing or unreadable an error box "오류" is shown over the parent and
// no window opens. Returns the viewer (deleted when closed), or null.
QWidget* _open_bundled_document(QWidget* parent, const QString& file_name, const QString& title,
                                Dialogs& dialogs,
                                const common::PathEnvironment& env = common::process_path_environment());

// The viewer's top-left corner on screen for a parent whose client area starts at
// (parent_x, parent_y) and measures parent_width x parent_height: centred, the
// halves rounded toward minus infinity, never above or left of the screen origin.
QPoint document_viewer_position(int parent_x, int parent_y, int parent_width, int parent_height);

}  // namespace zendri::ui

// The window wholly on the screen: its frame measured through the platform layer
// (Qt's own frame geometry on Windows counts only the title bar above the client
// area, not the side and bottom borders), and the step that moves and if need be
// shrinks it onto the free area of its screen.
#pragma once

#include <QRect>

class QWidget;

namespace zendri::platform {
class WindowSystem;
}

namespace zendri::ui {

// The frame of the top-level `window` in Qt's coordinates: Qt's frame geometry
// grown to the frame the platform reports around the client area (physical
// pixels, converted at the window's scale). Qt's alone without a window system
// or when the platform cannot tell.
QRect real_frame_geometry(const QWidget& window, platform::WindowSystem* windows);

// The client geometry that puts a frame of `frame` around `client` wholly into
// `area`: the size shrunk to what the frame leaves of the area (never below
// `minimum`), the place moved as little as needed.
QRect fitted_client(const QRect& client, const QRect& frame, const QRect& area, const QSize& minimum);

// Moves and shrinks `window` so that its real frame lies on `area`; false when
// it already did.
bool keep_frame_on_area(QWidget& window, const QRect& area, platform::WindowSystem* windows);

}  // namespace zendri::ui

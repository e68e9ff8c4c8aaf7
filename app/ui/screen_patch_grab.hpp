// Taking a column's screen patch from the real screen for "화면 확인": the square
// around the column's position as the run will see it (Zendri's own window out of
// the way, the target window given the keyboard focus and time to draw itself
// so), over several grabs that leave out what changes between them (a blinking
// caret); and the tooltip that shows it.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/common/pixel_image.hpp"
#include "app/platform/input_backend.hpp"
#include "app/platform/screen_pixels.hpp"

class QWidget;

namespace zendri::ui {

// How long the window stays minimised before the target is given the focus.
inline constexpr int SCREEN_PATCH_HIDE_MS = 400;
// How long the target has to draw itself with the focus before the first grab.
inline constexpr int SCREEN_PATCH_SETTLE_MS = 250;

// Takes the patch around (x, y) (physical pixels) through `reader` and calls `done` on the GUI
// thread with it (automation::patch_from_grabs of SCREEN_PATCH_GRABS grabs), or
// with nothing when the screen could not be read (or there is no reader). `window` (Zendri's) is
// minimised for the while and shown again after; the top-level window at the
// point gets the keyboard focus through `backend` (when it knows windows).
void take_screen_patch(platform::ScreenReader* reader, QWidget* window, int32_t x, int32_t y,
                       platform::InputBackend* backend, std::function<void(std::optional<common::PixelImage>)> done);

// The tooltip of a column with a check: what it waits for, the patch enlarged,
// the pixels it leaves out (`mask_text`, may be "") tinted. Empty for "".
QString screen_patch_tooltip(const std::string& patch_text, const std::string& mask_text = {});

}  // namespace zendri::ui

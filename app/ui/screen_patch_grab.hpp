// Taking a column's screen patch from the real screen for "화면 확인": the square
// around the column's position as the target shows it now, with Zendri's own
// window out of the way when it covers the spot, and the tooltip that shows it.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/common/pixel_image.hpp"
#include "app/platform/screen_pixels.hpp"

class QWidget;

namespace zendri::ui {

// How long the window stays minimised so that the screen shows what lies under it.
inline constexpr int SCREEN_PATCH_HIDE_MS = 400;

// Takes the patch around (x, y) (physical pixels) through `reader` and calls
// `done` on the GUI thread with it, or with nothing when the screen could not be
// read (or there is no reader). When `window` covers any of the patch it is
// minimised first and shown again after.
void take_screen_patch(platform::ScreenReader* reader, QWidget* window, int32_t x, int32_t y,
                       std::function<void(std::optional<common::PixelImage>)> done);

// The tooltip of a column with a check: what it waits for, the patch enlarged.
// Empty for "".
QString screen_patch_tooltip(const std::string& patch_text);

}  // namespace zendri::ui

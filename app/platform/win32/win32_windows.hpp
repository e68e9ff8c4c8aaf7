// The Win32 window system (app/platform/win32/win32_windows.cpp).
#pragma once

#include <memory>

#include "app/platform/window_system.hpp"

namespace zendri::platform {

std::unique_ptr<WindowSystem> make_win32_window_system();

}  // namespace zendri::platform

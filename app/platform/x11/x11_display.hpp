// Shared by the X11 input backend and the X11 window system: the calling thread's
// own display connection and the window manager's hints.
#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "app/platform/window_system.hpp"

namespace zendri::platform {

// This thread's connection (opened on first use, closed when the thread ends), or
// nullptr when the display cannot be opened.
Display* x11_thread_display();
// A window property holding one window id (type WINDOW), or 0.
Window window_property(Display* d, Window w, const char* name);
// A window manager that follows the desktop conventions (EWMH) is running.
bool has_window_manager(Display* d);

std::unique_ptr<WindowSystem> make_x11_window_system();

}  // namespace zendri::platform

// Everything a run needs, bundled so that a run's worker can keep it alive: the
// UI queue, the platform input backend, the clipboard, the clock, the input
// controller and the engine. The window holds the bundle through its engine
// pointer; a worker that is still ending after the window has gone holds its own
// reference, so nothing it touches is destroyed under it.
#pragma once

#include <functional>
#include <memory>

#include "app/automation/clock.hpp"
#include "app/automation/engine.hpp"
#include "app/automation/input_controller.hpp"
#include "app/automation/ui_queue.hpp"
#include "app/platform/clipboard.hpp"
#include "app/platform/input_backend.hpp"
#include "app/platform/screen_pixels.hpp"

namespace spdlog {
class logger;
}

namespace zendri::ui {

struct AutomationRuntime {
  std::shared_ptr<automation::UiQueue> queue;
  std::unique_ptr<platform::InputBackend> backend;
  std::unique_ptr<platform::Clipboard> clipboard;
  std::unique_ptr<platform::ScreenReader> screen;  // the columns' screen checks
  std::unique_ptr<automation::Clock> clock;
  std::unique_ptr<automation::InputController> controller;
  std::unique_ptr<automation::AutomationEngine> engine;
};

using BackendFactory = std::function<std::unique_ptr<platform::InputBackend>()>;
using ScreenFactory = std::function<std::unique_ptr<platform::ScreenReader>()>;

// The platform as the window and its components reach it: the one input backend
// (keys, pointer, focus), its window system and the screen reader, all owned by
// the run's bundle. Any of them may be null.
struct UiPlatform {
  platform::InputBackend* input = nullptr;
  platform::WindowSystem* windows = nullptr;
  platform::ScreenReader* screen = nullptr;
};

// Builds the bundle and returns the engine, sharing ownership of the whole bundle.
// `backend` defaults to the platform's input backend; with it the clipboard is the
// run's own (it tells when the text is read), else (and with a given backend) the
// platform's where the core reaches it, else the GUI toolkit's.
// `screen` defaults to the platform's screen reader. `platform`, when given,
// receives the pieces the window reaches the platform through.
std::shared_ptr<automation::AutomationEngine> make_automation_engine(std::shared_ptr<automation::UiQueue> queue,
                                                                     std::shared_ptr<spdlog::logger> logger,
                                                                     const BackendFactory& backend = {},
                                                                     const ScreenFactory& screen = {},
                                                                     UiPlatform* platform = nullptr);

}  // namespace zendri::ui

#include "app/ui/automation_runtime.hpp"

#include <utility>

#include "app/ui/qt_clipboard.hpp"

namespace zendri::ui {

std::shared_ptr<automation::AutomationEngine> make_automation_engine(std::shared_ptr<automation::UiQueue> queue,
                                                                     std::shared_ptr<spdlog::logger> logger,
                                                                     const BackendFactory& backend,
                                                                     const ScreenFactory& screen, UiPlatform* platform) {
  auto runtime = std::make_shared<AutomationRuntime>();
  runtime->queue = std::move(queue);
  runtime->backend = backend ? backend() : platform::make_default_backend();
  // The run's own clipboard goes with the platform's own input: a backend given
  // here (a test's) does not type into the programs that clipboard serves.
  if (!backend) runtime->clipboard = platform::make_run_clipboard();
  if (!runtime->clipboard) runtime->clipboard = platform::make_default_clipboard();
  if (!runtime->clipboard) runtime->clipboard = std::make_unique<QtClipboard>();
  runtime->clock = std::make_unique<automation::RealClock>();
  runtime->controller =
      std::make_unique<automation::InputController>(*runtime->backend, *runtime->clock, runtime->clipboard.get());
  runtime->engine =
      std::make_unique<automation::AutomationEngine>(*runtime->queue, std::move(logger), *runtime->controller);
  runtime->screen = screen ? screen() : platform::make_default_screen_reader();
  runtime->engine->set_screen_reader(runtime->screen.get());
  if (platform != nullptr) {
    platform->input = runtime->backend.get();
    platform->windows = runtime->backend ? runtime->backend->windows() : nullptr;
    platform->screen = runtime->screen.get();
  }
  automation::AutomationEngine* engine = runtime->engine.get();
  return std::shared_ptr<automation::AutomationEngine>(std::move(runtime), engine);
}

}  // namespace zendri::ui

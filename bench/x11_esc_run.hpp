// What the ESC benchmarks share: a run of the engine on the real input backend in
// real time (the clipboard a recording fake: their plans paste nothing), and the
// user's own X connection, on which they press keys with XTest.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/automation/clock.hpp"
#include "app/automation/engine.hpp"
#include "app/platform/fake_input.hpp"

namespace zendri::bench {

struct RealRun {
  std::unique_ptr<platform::InputBackend> backend = platform::make_default_backend();
  automation::RealClock clock;
  platform::FakeClipboard clipboard;
  automation::InputController controller{*backend, clock, &clipboard};
  automation::UiQueue queue;
  automation::AutomationEngine engine{queue, nullptr, controller};
};

// The display the user presses keys on, or nullptr (told on stderr as `program`).
inline Display* open_user_display(const char* program) {
  Display* user = XOpenDisplay(nullptr);
  if (user == nullptr) std::fprintf(stderr, "%s: no X display\n", program);
  return user;
}

// A key going down or up as the user's keyboard sends it, at once.
inline void user_key(Display* user, KeyCode key, bool down) {
  XTestFakeKeyEvent(user, key, down ? True : False, CurrentTime);
  XSync(user, False);
}

// A count from the environment variable `name`, else `fallback`.
inline int env_count(const char* name, int fallback) {
  const char* env = std::getenv(name);
  return env != nullptr && *env ? std::atoi(env) : fallback;
}

}  // namespace zendri::bench

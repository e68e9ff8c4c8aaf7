// The X11 backend against a real X server: a window of the test's own receives the
// synthetic click and key stroke, and a stop in the middle of a held Shift leaves
// no key down.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) clash with it

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/automation/clock.hpp"
#include "app/automation/input_controller.hpp"
#include "app/platform/input_backend.hpp"

using namespace zendri;

namespace {

class X11Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) GTEST_SKIP() << "no X display";
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.event_mask = ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), 100, 100, 200, 150, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attrs);
    XMapRaised(display_, window_);
    XEvent e;
    XWindowEvent(display_, window_, StructureNotifyMask, &e);  // wait until mapped
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    backend_ = platform::make_default_backend();
  }
  void TearDown() override {
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  // The next event of a type for our window, waiting up to a second.
  bool next_event(int type, XEvent& out) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
      XSync(display_, False);
      if (XCheckTypedWindowEvent(display_, window_, type, &out)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  bool any_key_down() {
    char keys[32];
    XQueryKeymap(display_, keys);
    for (char k : keys) {
      if (k != 0) return true;
    }
    return false;
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  std::unique_ptr<platform::InputBackend> backend_;
  automation::RealClock clock_;
};

}  // namespace

TEST_F(X11Fixture, ClickAndKeyStrokeReachTheWindow) {
  automation::InputController controller(*backend_, clock_);
  controller.click_at_position(150, 160);
  XEvent e;
  ASSERT_TRUE(next_event(ButtonPress, e));
  EXPECT_EQ(e.xbutton.button, 1u);
  EXPECT_EQ(e.xbutton.x_root, 150);
  EXPECT_EQ(e.xbutton.y_root, 160);
  EXPECT_EQ(e.xbutton.x, 50);
  EXPECT_EQ(e.xbutton.y, 60);
  ASSERT_TRUE(next_event(ButtonRelease, e));
  EXPECT_EQ(backend_->get_cursor_pos(), (platform::ScreenPoint{150, 160}));

  controller.press_key("Enter");
  ASSERT_TRUE(next_event(KeyPress, e));
  EXPECT_EQ(e.xkey.keycode, XKeysymToKeycode(display_, XK_Return));
  ASSERT_TRUE(next_event(KeyRelease, e));
  EXPECT_FALSE(any_key_down());
}

TEST_F(X11Fixture, StopDuringHeldShiftLeavesNoKeyDown) {
  automation::InputController controller(*backend_, clock_);
  std::atomic<bool> stop{false};
  controller.cancel_check_callback = [&] { return stop.load(); };
  controller.press_shift();
  EXPECT_TRUE(backend_->get_async_key_state(platform::vk::SHIFT) & platform::KEY_STATE_DOWN);
  EXPECT_TRUE(any_key_down());
  stop = true;
  EXPECT_THROW(controller.press_key("Tab"), automation::AutomationCancelled);
  controller.release_all_inputs();
  XSync(display_, False);
  EXPECT_FALSE(any_key_down());
}

TEST_F(X11Fixture, PhysicalStateOfEscAndButtons) {
  // Another client presses ESC, as the user would.
  const KeyCode esc = XKeysymToKeycode(display_, XK_Escape);
  EXPECT_FALSE(backend_->get_async_key_state(platform::vk::ESCAPE) & platform::KEY_STATE_DOWN);
  XTestFakeKeyEvent(display_, esc, True, CurrentTime);
  XSync(display_, False);
  EXPECT_TRUE(backend_->get_async_key_state(platform::vk::ESCAPE) & platform::KEY_STATE_DOWN);
  XTestFakeKeyEvent(display_, esc, False, CurrentTime);
  XSync(display_, False);
  EXPECT_FALSE(backend_->get_async_key_state(platform::vk::ESCAPE) & platform::KEY_STATE_DOWN);

  backend_->mouse_event(platform::MOUSE_RIGHTDOWN);
  EXPECT_TRUE(backend_->get_async_key_state(platform::vk::RBUTTON) & platform::KEY_STATE_DOWN);
  EXPECT_FALSE(backend_->get_async_key_state(platform::vk::LBUTTON) & platform::KEY_STATE_DOWN);
  backend_->mouse_event(platform::MOUSE_RIGHTUP);
  EXPECT_FALSE(backend_->get_async_key_state(platform::vk::RBUTTON) & platform::KEY_STATE_DOWN);
}

// A thread that asks for the Pause key grabs it: a tap (press and release at once,
// as keyboards send it) is reported once as pressed-since, and does not reach the
// focused window. When the thread ends the grab goes with it.
TEST_F(X11Fixture, PauseTapIsSeenByTheAskingThreadOnly) {
  const KeyCode pause = XKeysymToKeycode(display_, XK_Pause);
  if (pause == 0) GTEST_SKIP() << "no Pause key in the keymap";
  const auto tap = [&] {
    XTestFakeKeyEvent(display_, pause, True, CurrentTime);
    XTestFakeKeyEvent(display_, pause, False, CurrentTime);
    XSync(display_, False);
  };
  uint16_t before = 0, tapped = 0, after = 0;
  std::thread asker([&] {
    before = backend_->get_async_key_state(platform::vk::PAUSE);
    tap();  // the test's own connection; this thread is its only user meanwhile
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!(tapped & platform::KEY_STATE_PRESSED_SINCE) && std::chrono::steady_clock::now() < until) {
      tapped = backend_->get_async_key_state(platform::vk::PAUSE);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    after = backend_->get_async_key_state(platform::vk::PAUSE);
  });
  asker.join();
  EXPECT_EQ(before, 0);
  EXPECT_EQ(tapped, platform::KEY_STATE_PRESSED_SINCE);
  EXPECT_EQ(after, 0);
  XEvent e;
  EXPECT_FALSE(next_event(KeyPress, e));

  tap();
  ASSERT_TRUE(next_event(KeyPress, e));
  EXPECT_EQ(e.xkey.keycode, pause);
}

// The X11 backend against a real X server: a window of the test's own receives the
// synthetic click and key stroke, and a stop in the middle of a held Shift leaves
// no key down.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) clash with it

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "x11/wm_check.hpp"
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

// A tap of ESC or a click whose press and release both fall between two questions
// is still seen, once, by every thread that asked before it; nothing is grabbed,
// so the focused window gets the key as well.
TEST_F(X11Fixture, ShortTapsAreSeenOnceByEveryAskingThread) {
  const KeyCode esc = XKeysymToKeycode(display_, XK_Escape);
  const auto seen_within_a_second = [&](uint8_t key) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
      const uint16_t state = backend_->get_async_key_state(key);
      if (state & platform::KEY_STATE_PRESSED_SINCE) return (state & platform::KEY_STATE_DOWN) == 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  XTestFakeMotionEvent(display_, -1, 150, 150, CurrentTime);
  XSync(display_, False);
  for (const uint8_t key : {platform::vk::ESCAPE, platform::vk::LBUTTON}) {
    SCOPED_TRACE(key == platform::vk::ESCAPE ? "ESC" : "left button");
    std::atomic<int> step{0};
    bool first_seen = false, second_seen = false, again = true, late_thread = true;
    std::thread first([&] {
      (void)backend_->get_async_key_state(key);  // asked before the tap
      step = 1;
      while (step < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      first_seen = seen_within_a_second(key);
      again = (backend_->get_async_key_state(key) & platform::KEY_STATE_PRESSED_SINCE) != 0;
    });
    std::thread second([&] {
      while (step < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      (void)backend_->get_async_key_state(key);
      while (step < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      second_seen = seen_within_a_second(key);
    });
    while (step < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (key == platform::vk::ESCAPE) {
      XTestFakeKeyEvent(display_, esc, True, CurrentTime);
      XSync(display_, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      XTestFakeKeyEvent(display_, esc, False, CurrentTime);
    } else {
      XTestFakeButtonEvent(display_, 1, True, CurrentTime);
      XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    }
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // both taps are over before anyone asks
    step = 2;
    first.join();
    second.join();
    std::thread late([&] { late_thread = (backend_->get_async_key_state(key) & platform::KEY_STATE_PRESSED_SINCE) != 0; });
    late.join();
    EXPECT_TRUE(first_seen);
    EXPECT_TRUE(second_seen);
    EXPECT_FALSE(again);
    EXPECT_FALSE(late_thread);  // a thread's first question knows of no press before it
    XEvent e;
    EXPECT_TRUE(next_event(key == platform::vk::ESCAPE ? KeyPress : ButtonPress, e));
  }
}

namespace {

// Two ordinary top-level windows of the test's own, mapped, on a connection apart
// from the backend's.
struct TwoWindows {
  explicit TwoWindows(Display* d) : display(d) {
    for (int i = 0; i < 2; ++i) {
      XSetWindowAttributes attrs{};
      attrs.event_mask = StructureNotifyMask;
      w[i] = XCreateWindow(d, DefaultRootWindow(d), 300 + 250 * i, 300, 200, 150, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWEventMask, &attrs);
      XMapRaised(d, w[i]);
      XEvent e;
      XWindowEvent(d, w[i], StructureNotifyMask, &e);
    }
    XSync(d, False);
  }
  ~TwoWindows() {
    for (Window win : w) XDestroyWindow(display, win);
    XSync(display, False);
  }
  Display* display;
  Window w[2] = {0, 0};
};

using zendri::testing::window_manager_running;

// Asks until `want` holds, up to a second (a window manager acts a moment later).
template <typename F>
bool eventually(F want) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!want()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

// Without a window manager: the window holding the input focus, or under the
// pointer while the focus follows it; giving the focus sets it. Every thread asks
// on its own connection and gets the same answer.
TEST_F(X11Fixture, FocusWithoutAWindowManager) {
  if (window_manager_running(display_)) GTEST_SKIP() << "a window manager is running";
  TwoWindows two(display_);
  ASSERT_TRUE(backend_->focus_window(two.w[0]));
  EXPECT_EQ(backend_->focused_window(), two.w[0]);
  ASSERT_TRUE(backend_->focus_window(two.w[1]));
  EXPECT_EQ(backend_->focused_window(), two.w[1]);
  platform::WindowHandle seen_elsewhere = 0;
  std::thread([&] { seen_elsewhere = backend_->focused_window(); }).join();
  EXPECT_EQ(seen_elsewhere, two.w[1]);
  // The focus on a child window counts for its top-level window.
  Window child = XCreateSimpleWindow(display_, two.w[0], 10, 10, 50, 50, 0, 0, 0);
  XMapWindow(display_, child);
  XSync(display_, False);
  ASSERT_TRUE(eventually([&] {
    XWindowAttributes a{};
    XGetWindowAttributes(display_, child, &a);
    return a.map_state == IsViewable;
  }));
  XSetInputFocus(display_, child, RevertToParent, CurrentTime);
  XSync(display_, False);
  EXPECT_EQ(backend_->focused_window(), two.w[0]);
  // Focus following the pointer.
  XSetInputFocus(display_, PointerRoot, RevertToPointerRoot, CurrentTime);
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, 600, 350);
  XSync(display_, False);
  EXPECT_EQ(backend_->focused_window(), two.w[1]);
  // A window that is not mapped cannot take it.
  XUnmapWindow(display_, two.w[0]);
  XSync(display_, False);
  EXPECT_FALSE(backend_->focus_window(two.w[0]));
  EXPECT_FALSE(backend_->focus_window(0));
}

// With a window manager that follows the desktop conventions: its active window,
// and a request to it for activation. The one running (openbox in the tests that
// start one), or else a stand-in that names itself on the root window and makes
// the window a request names active.
TEST_F(X11Fixture, FocusThroughAWindowManager) {
  TwoWindows two(display_);
  if (window_manager_running(display_)) {
    for (const Window w : {two.w[0], two.w[1], two.w[0]}) {
      EXPECT_TRUE(backend_->focus_window(w));
      EXPECT_TRUE(eventually([&] { return backend_->focused_window() == w; })) << w;
    }
    return;
  }
  Display* wm = XOpenDisplay(nullptr);
  ASSERT_NE(wm, nullptr);
  const Window root = DefaultRootWindow(wm);
  const Atom check_atom = XInternAtom(wm, "_NET_SUPPORTING_WM_CHECK", False);
  const Atom active_atom = XInternAtom(wm, "_NET_ACTIVE_WINDOW", False);
  const Window check = XCreateSimpleWindow(wm, root, 0, 0, 1, 1, 0, 0, 0);
  XChangeProperty(wm, check, check_atom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(wm, root, check_atom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(wm, root, active_atom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&two.w[0]), 1);
  XSelectInput(wm, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(wm, False);
  std::atomic<bool> stop{false};
  std::atomic<int> requests{0};
  std::thread manager([&] {
    while (!stop) {
      while (XPending(wm) > 0) {
        XEvent e;
        XNextEvent(wm, &e);
        if (e.type == ClientMessage && e.xclient.message_type == active_atom) {
          ++requests;
          const Window w = e.xclient.window;
          XChangeProperty(wm, root, active_atom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&w), 1);
          XSync(wm, False);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });

  EXPECT_EQ(backend_->focused_window(), two.w[0]);
  EXPECT_TRUE(backend_->focus_window(two.w[1]));
  EXPECT_TRUE(eventually([&] { return backend_->focused_window() == two.w[1]; }));
  EXPECT_EQ(requests.load(), 1);

  stop = true;
  manager.join();
  XDeleteProperty(wm, root, check_atom);
  XDeleteProperty(wm, root, active_atom);
  XDestroyWindow(wm, check);
  XCloseDisplay(wm);
  // Gone again: the input focus decides.
  XSetInputFocus(display_, two.w[0], RevertToParent, CurrentTime);
  XSync(display_, False);
  EXPECT_EQ(backend_->focused_window(), two.w[0]);
}

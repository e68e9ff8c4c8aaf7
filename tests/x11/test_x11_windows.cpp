// The X11 window system against a real X server, with or without a window
// manager (the suite runs both ways): windows found by program and class, their
// client area, the window at a point, a covering window, minimising and restoring,
// and the capture key taken from the window with the focus.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) clash with it

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "x11/wm_check.hpp"
#include "app/automation/window_target.hpp"
#include "app/platform/input_backend.hpp"
#include "app/platform/window_system.hpp"

using namespace zendri;

namespace {

template <typename F>
bool eventually(F want, int ms = 2000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!want()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

using zendri::testing::window_manager_running;

class X11Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    d_ = XOpenDisplay(nullptr);
    if (d_ == nullptr) GTEST_SKIP() << "no X display";
    backend_ = platform::make_default_backend();
    windows_ = backend_->windows();
    ASSERT_NE(windows_, nullptr);
  }
  void TearDown() override {
    if (d_ == nullptr) return;
    for (Window w : made_) XDestroyWindow(d_, w);
    XCloseDisplay(d_);
  }

  // A top-level window of this process, with a class and a title, mapped.
  Window open(int x, int y, int w, int h, const std::string& title, bool above = false, bool with_pid = true) {
    XSetWindowAttributes attrs{};
    attrs.event_mask = StructureNotifyMask | KeyPressMask;
    attrs.override_redirect = above ? True : False;
    const Window win = XCreateWindow(d_, DefaultRootWindow(d_), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                                     CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWOverrideRedirect, &attrs);
    XClassHint hint;
    std::string name = "form", cls = "ZendriForm";
    hint.res_name = name.data();
    hint.res_class = cls.data();
    XSetClassHint(d_, win, &hint);
    XStoreName(d_, win, title.c_str());
    const unsigned long pid = static_cast<unsigned long>(getpid());
    if (with_pid) {
      XChangeProperty(d_, win, XInternAtom(d_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    XMapRaised(d_, win);
    XSync(d_, False);
    made_.push_back(win);
    EXPECT_TRUE(eventually([&] {
      XWindowAttributes a{};
      return XGetWindowAttributes(d_, win, &a) && a.map_state == IsViewable;
    }));
    return win;
  }

  Display* d_ = nullptr;
  std::unique_ptr<platform::InputBackend> backend_;
  platform::WindowSystem* windows_ = nullptr;
  std::vector<Window> made_;
};

}  // namespace

TEST_F(X11Windows, FindsWindowsAndTheirClientArea) {
  const Window first = open(100, 100, 300, 200, "첫째 창");
  const Window second = open(500, 100, 300, 200, "둘째 창");
  const auto found = windows_->find_windows("zendri_x11_tests", "ZendriForm");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found.front(), second);  // the frontmost first
  const auto info = windows_->window_info(first);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->program, "zendri_x11_tests");
  EXPECT_EQ(info->window_class, "ZendriForm");
  EXPECT_EQ(info->title, "첫째 창");
  EXPECT_EQ(info->client.width, 300);
  EXPECT_EQ(info->client.height, 200);
  EXPECT_FALSE(info->minimized);
  // The whole window: the window manager's frame around the client area (a title
  // bar at least), or the client area alone without one.
  const auto& f = info->frame;
  const auto& c = info->client;
  EXPECT_TRUE(f.x <= c.x && f.y <= c.y && f.x + f.width >= c.x + c.width && f.y + f.height >= c.y + c.height);
  if (zendri::testing::window_manager_running(d_)) {
    EXPECT_TRUE(eventually([&] {
      const auto again = windows_->window_info(first);
      return again && again->frame.height > again->client.height;
    }));
  } else {
    EXPECT_EQ(f, c);
  }
  // The centre of its client area shows it, wherever a window manager put it.
  const platform::ScreenPoint centre{info->client.x + 150, info->client.y + 100};
  EXPECT_EQ(windows_->window_at(centre), first);
  const auto binding = automation::binding_at(*windows_, centre);
  ASSERT_TRUE(binding.has_value());
  EXPECT_EQ(binding->offset_x, 150);
  EXPECT_EQ(binding->offset_y, 100);
  EXPECT_TRUE(windows_->find_windows("other", "ZendriForm").empty());
  EXPECT_FALSE(windows_->window_info(0x7FFFFFF).has_value());
}

TEST_F(X11Windows, FollowsAMovedWindowAndRefusesACoveredOne) {
  const Window form = open(100, 100, 300, 200, "양식");
  auto info = windows_->window_info(form);
  ASSERT_TRUE(info.has_value());
  const common::WindowBinding binding{"zendri_x11_tests", "ZendriForm", "양식", 40, 30};
  ASSERT_TRUE(eventually([&] { return automation::locate_window_target(*windows_, binding).state ==
                                      automation::WindowTarget::State::Ready; }));
  XMoveWindow(d_, form, 400, 300);
  XSync(d_, False);
  ASSERT_TRUE(eventually([&] {
    info = windows_->window_info(form);
    return info && info->client.x != 100 + 0 && info->client.x >= 400;
  }));
  const auto moved = automation::locate_window_target(*windows_, binding);
  EXPECT_EQ(moved.state, automation::WindowTarget::State::Ready);
  EXPECT_EQ(moved.point, (platform::ScreenPoint{info->client.x + 40, info->client.y + 30}));

  // A window that stays above everything (a notice) over the point: covered, even after raising.
  const Window cover = open(info->client.x, info->client.y, 120, 120, "알림", true);
  EXPECT_TRUE(eventually([&] { return automation::locate_window_target(*windows_, binding).state ==
                                      automation::WindowTarget::State::Covered; }));
  XUnmapWindow(d_, cover);
  XSync(d_, False);
  EXPECT_TRUE(eventually([&] { return automation::locate_window_target(*windows_, binding).state ==
                                      automation::WindowTarget::State::Ready; }));
}

TEST_F(X11Windows, RestoresAMinimisedWindow) {
  if (!window_manager_running(d_)) GTEST_SKIP() << "minimising needs a window manager";
  const Window form = open(100, 100, 300, 200, "양식");
  XIconifyWindow(d_, form, DefaultScreen(d_));
  XSync(d_, False);
  ASSERT_TRUE(eventually([&] {
    const auto info = windows_->window_info(form);
    return info && info->minimized;
  }));
  const common::WindowBinding binding{"zendri_x11_tests", "ZendriForm", "양식", 40, 30};
  EXPECT_TRUE(eventually([&] { return automation::locate_window_target(*windows_, binding).state ==
                                      automation::WindowTarget::State::Ready; }));
  const auto info = windows_->window_info(form);
  ASSERT_TRUE(info.has_value());
  EXPECT_FALSE(info->minimized);
}

TEST_F(X11Windows, AWindowWithoutItsProcessHintStillNamesItsProgram) {
  // Toolkits such as Tk publish no _NET_WM_PID: the server tells the client's process.
  const Window form = open(100, 100, 300, 200, "힌트 없는 창", false, false);
  const auto info = windows_->window_info(form);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->program, "zendri_x11_tests");
  const auto found = windows_->find_windows("zendri_x11_tests", "ZendriForm");
  EXPECT_NE(std::find(found.begin(), found.end(), form), found.end());
  EXPECT_TRUE(windows_->find_windows("other", "ZendriForm").empty());
}

TEST_F(X11Windows, AWindowItsProgramWithdrewIsMissingAndStaysHidden) {
  const Window form = open(100, 100, 300, 200, "양식");
  const common::WindowBinding binding{"zendri_x11_tests", "ZendriForm", "양식", 40, 30};
  ASSERT_TRUE(eventually([&] { return automation::locate_window_target(*windows_, binding).state ==
                                      automation::WindowTarget::State::Ready; }));
  XWithdrawWindow(d_, form, DefaultScreen(d_));
  XSync(d_, False);
  ASSERT_TRUE(eventually([&] {
    const auto info = windows_->window_info(form);
    return info && info->withdrawn && !info->minimized;
  }));
  // Asked again and again, as a run waiting for its window does: it stays hidden.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(automation::locate_window_target(*windows_, binding, form).state,
              automation::WindowTarget::State::Missing);
    EXPECT_FALSE(windows_->restore_window(form));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(d_, form, &a));
  EXPECT_EQ(a.map_state, IsUnmapped);
  // Shown again by its program: found again.
  XMapRaised(d_, form);
  XSync(d_, False);
  EXPECT_TRUE(eventually([&] { return automation::locate_window_target(*windows_, binding).state ==
                                      automation::WindowTarget::State::Ready; }));
}

TEST_F(X11Windows, TheCaptureKeyIsTakenFromTheFocusedWindow) {
  const Window form = open(100, 100, 300, 200, "양식");
  XSetInputFocus(d_, form, RevertToParent, CurrentTime);
  XSync(d_, False);
  const KeyCode code = XKeysymToKeycode(d_, XK_Scroll_Lock);
  if (code == 0) GTEST_SKIP() << "no Scroll Lock key in this keymap";
  const auto tap = [&] {
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    XSync(d_, False);
  };
  const auto form_got_key = [&] {
    XEvent e;
    bool got = false;
    XSync(d_, False);
    while (XCheckTypedWindowEvent(d_, form, KeyPress, &e)) got = true;
    return got;
  };
  ASSERT_TRUE(backend_->grab_key(platform::vk::SCROLL, true));
  tap();
  EXPECT_TRUE(eventually([&] {
    return (backend_->get_async_key_state(platform::vk::SCROLL) & platform::KEY_STATE_PRESSED_SINCE) != 0;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(form_got_key());
  ASSERT_TRUE(backend_->grab_key(platform::vk::SCROLL, false));
  tap();
  EXPECT_TRUE(eventually([&] { return form_got_key(); }));
  // Scroll Lock is a lock key: put its state back.
  tap();
}

// The Win32 window system on the Windows runtime (Wine in our tests): a window of
// another program is never taken for the bound one, a window its program hid is
// missing and stays hidden, and a minimised one is restored.
#ifdef _WIN32
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/automation/window_target.hpp"
#include "app/platform/input_backend.hpp"
#include "app/platform/window_system.hpp"

using namespace zendri;

namespace {

template <typename F>
bool eventually(F want, int ms = 5000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!want()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

const wchar_t* const FORM_CLASS = L"ZendriTestForm";

HWND open_form(const wchar_t* title, bool visible) {
  static const ATOM registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = FORM_CLASS;
    return RegisterClassW(&wc);
  }();
  (void)registered;
  return CreateWindowExW(0, FORM_CLASS, title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 100, 100, 300,
                         200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

platform::WindowHandle handle(HWND h) { return static_cast<platform::WindowHandle>(reinterpret_cast<uintptr_t>(h)); }

struct Win32Windows : ::testing::Test {
  std::unique_ptr<platform::InputBackend> backend = platform::make_default_backend();
  platform::WindowSystem* windows = backend->windows();
  std::string own_program;
  void SetUp() override {
    ASSERT_NE(windows, nullptr);
    HWND probe = open_form(L"probe", true);
    // Wine without a display has no windows (scripts/windows-tests.sh runs these once more on one).
    if (probe == nullptr) GTEST_SKIP() << "no windows on this desktop";
    const auto info = windows->window_info(handle(probe));
    ASSERT_TRUE(info.has_value());
    own_program = info->program;
    DestroyWindow(probe);
    ASSERT_FALSE(own_program.empty());
  }
};

}  // namespace

TEST_F(Win32Windows, AWindowOfAnotherProgramIsNotTheBoundOne) {
  HWND memo = open_form(L"메모장", true);
  ASSERT_NE(memo, nullptr);
  // Bound to another program's form of the same class, now closed: our window is not it,
  // whatever its title; bound to our own program it is.
  const common::WindowBinding other{"form.exe", "ZendriTestForm", "입력 양식", 10, 10};
  EXPECT_EQ(automation::find_bound_window(*windows, other), 0u);
  EXPECT_EQ(automation::locate_window_target(*windows, other).state, automation::WindowTarget::State::Missing);
  common::WindowBinding titled = other;
  titled.title = "메모장";
  EXPECT_EQ(automation::find_bound_window(*windows, titled), 0u);
  const common::WindowBinding own{own_program, "ZendriTestForm", "메모장", 10, 10};
  EXPECT_EQ(automation::find_bound_window(*windows, own), handle(memo));
  DestroyWindow(memo);
}

TEST_F(Win32Windows, AHiddenWindowIsMissingAndAMinimisedOneIsRestored) {
  HWND form = open_form(L"입력 양식", true);
  ASSERT_NE(form, nullptr);
  const common::WindowBinding binding{own_program, "ZendriTestForm", "입력 양식", 10, 10};
  ShowWindow(form, SW_MINIMIZE);
  ASSERT_TRUE(eventually([&] { return IsIconic(form) != 0; }));
  auto info = windows->window_info(handle(form));
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->minimized);
  EXPECT_FALSE(info->withdrawn);
  EXPECT_TRUE(windows->restore_window(handle(form)));
  EXPECT_TRUE(eventually([&] { return IsIconic(form) == 0; }));

  // Its program hides it (also a minimised one): missing, and nothing shows it again.
  ShowWindow(form, SW_MINIMIZE);
  ShowWindow(form, SW_HIDE);
  ASSERT_TRUE(eventually([&] { return IsWindowVisible(form) == 0; }));
  info = windows->window_info(handle(form));
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->withdrawn);
  EXPECT_FALSE(info->minimized);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(automation::locate_window_target(*windows, binding, handle(form)).state,
              automation::WindowTarget::State::Missing);
  }
  EXPECT_FALSE(windows->restore_window(handle(form)));
  EXPECT_FALSE(backend->focus_window(handle(form)));
  EXPECT_EQ(IsWindowVisible(form), 0);
  DestroyWindow(form);
}
#endif  // _WIN32

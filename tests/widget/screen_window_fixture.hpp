// The window over a fake screen that the test keeps and paints: the window reads
// it through a reader that only lends it, answers its questions from scripted
// dialogs and sends its input to a fake. A test class derives from QObject first
// and then from this, calls open_window() in init() (after painting the screen)
// and close_window() in cleanup().
#pragma once

#include <QTest>

#include <memory>
#include <optional>

#include "app/common/pixel_image.hpp"
#include "app/platform/fake_input.hpp"
#include "app/platform/fake_screen.hpp"
#include "app/platform/fake_windows.hpp"
#include "app/ui/main_window.hpp"

namespace zendri::test {

// A reader over a fake screen the test keeps.
class LentScreen final : public platform::ScreenReader {
 public:
  explicit LentScreen(platform::FakeScreen& screen) : screen_(screen) {}
  std::optional<common::PixelImage> grab(int32_t x, int32_t y, int32_t width, int32_t height) override {
    return screen_.grab(x, y, width, height);
  }

 private:
  platform::FakeScreen& screen_;
};

class ScreenWindowFixture {
 protected:
  std::shared_ptr<ui::ScriptedDialogs> dialogs_;
  std::unique_ptr<ui::SpreadsheetApp> w_;
  std::unique_ptr<platform::FakeScreen> screen_;
  platform::FakeInput* input_ = nullptr;
  // The fake window system, when open_window() was asked for one.
  platform::FakeWindows* desk_ = nullptr;

  // A white 1920 x 1080 screen, for the test to paint before open_window().
  platform::FakeScreen& new_screen() {
    input_ = nullptr;
    desk_ = nullptr;
    screen_ = std::make_unique<platform::FakeScreen>(1920, 1080, 0xFFFFFF);
    return *screen_;
  }
  // The window at (0, 0), 1200 x 800, shown; `with_windows`: the fake input has
  // a window system before the window looks for one. False when it never showed.
  [[nodiscard]] bool open_window(bool with_windows) {
    dialogs_ = std::make_shared<ui::ScriptedDialogs>();
    ui::WindowOptions options;
    options.dialogs = dialogs_;
    options.make_backend = [this, with_windows] {
      auto fake = std::make_unique<platform::FakeInput>();
      input_ = fake.get();
      if (with_windows) desk_ = &fake->enable_windows();
      return fake;
    };
    options.make_screen = [this] { return std::make_unique<LentScreen>(*screen_); };
    w_ = std::make_unique<ui::SpreadsheetApp>(std::move(options));
    w_->move(0, 0);
    w_->resize(1200, 800);
    return QTest::qWaitForWindowExposed(w_.get());
  }
  void close_window() {
    w_.reset();
    screen_.reset();
  }
};

}  // namespace zendri::test

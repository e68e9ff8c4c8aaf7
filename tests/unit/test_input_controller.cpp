#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "support/automation_harness.hpp"

using namespace zendri;
using automation::AutomationCancelled;
using automation::InputController;
using test_support::timed_calls;
namespace vk = platform::vk;

namespace {

struct ControllerFixture : ::testing::Test {
  automation::VirtualClock clock;
  platform::FakeInput input{[this] { return clock.now(); }};
  platform::FakeClipboard clipboard{&input};
  InputController controller{input, clock, &clipboard};
  bool stop = false;

  // The stop test as a run installs it: a flag only.
  void install_stop_test() {
    controller.cancel_check_callback = [this] { return stop; };
  }
};

}  // namespace

TEST_F(ControllerFixture, SequencesAndFixedPauses) {
  struct Case {
    const char* name;
    std::function<void(InputController&)> op;
    std::vector<std::string> calls;
    int64_t duration_ms;
    std::set<uint8_t> held = {};  // keys still recorded afterwards
  };
  const std::vector<Case> cases = {
      {"click", [](auto& c) { c.click_at_position(10, -20); },
       {"move 10,-20@0", "mouse LEFTDOWN@100", "mouse LEFTUP@150"}, 250},
      {"right click", [](auto& c) { c.right_click_at_position(5, 6); },
       {"move 5,6@0", "mouse RIGHTDOWN@100", "mouse RIGHTUP@150"}, 250},
      {"double click", [](auto& c) { c.double_click_at_position(1, 2); },
       {"move 1,2@0", "mouse LEFTDOWN@100", "mouse LEFTUP@150", "mouse LEFTDOWN@200", "mouse LEFTUP@250"}, 350},
      {"extended key", [](auto& c) { c.press_key("↑"); }, {"key 0x26 down ext@0", "key 0x26 up ext@50"}, 150},
      {"page down", [](auto& c) { c.press_key("Page Down"); }, {"key 0x22 down ext@0", "key 0x22 up ext@50"}, 150},
      {"plain key", [](auto& c) { c.press_key("Space bar"); }, {"key 0x20 down@0", "key 0x20 up@50"}, 150},
      {"esc stroke", [](auto& c) { c.press_key("ESC"); },
       {"key 0x1B down@0", "key 0x1B up@50", "key_state 0x1B@200"}, 200},
      {"unknown key name", [](auto& c) { c.press_key("복사"); }, {}, 0},
      {"hold shift", [](auto& c) { c.press_shift(); }, {"key 0x10 down@0"}, 50, {vk::SHIFT}},
      {"release shift", [](auto& c) { c.release_shift(); }, {"key 0x10 up@0"}, 50},
      {"copy", [](auto& c) { c.perform_copy_key(); },
       {"key 0x11 down@0", "key 0x43 down@0", "key 0x43 up@50", "key 0x11 up@50"}, 150},
      {"paste text", [](auto& c) { c.paste_text("가나다"); },
       {"clipboard 가나다@0", "key 0x11 down@0", "key 0x56 down@0", "key 0x56 up@50", "key 0x11 up@50"}, 150},
  };
  for (const auto& c : cases) {
    input.clear();
    const int64_t start = clock.now_us();
    c.op(controller);
    std::vector<std::string> got;
    for (const auto& call : input.calls()) {
      got.push_back(call.text + "@" + std::to_string((automation::VirtualClock::to_us(call.time) - start) / 1000));
    }
    EXPECT_EQ(got, c.calls) << c.name;
    EXPECT_EQ((clock.now_us() - start) / 1000, c.duration_ms) << c.name;
    EXPECT_EQ(controller.pressed_keys(), c.held) << c.name;
    EXPECT_TRUE(controller.pressed_mouse_buttons().empty()) << c.name;
    EXPECT_FALSE(controller._sending_esc_event) << c.name;
  }
  EXPECT_TRUE(input.keys_down().empty());
}

TEST_F(ControllerFixture, StopWhileButtonIsDownReleasesItAtOnce) {
  install_stop_test();
  clock.schedule(0.12, [this] { stop = true; });
  EXPECT_THROW(controller.click_at_position(3, 4), AutomationCancelled);
  // The pause woke at the stop; the button-up is sent before the cancellation leaves.
  EXPECT_EQ(timed_calls(input), (std::vector<std::string>{"move 3,4@0", "mouse LEFTDOWN@100", "mouse LEFTUP@120"}));
  EXPECT_TRUE(controller.pressed_mouse_buttons().empty());
  EXPECT_TRUE(input.buttons_down().empty());
}

TEST_F(ControllerFixture, StopDuringShortcutReleasesLetterThenCtrl) {
  install_stop_test();
  clock.schedule(0.02, [this] { stop = true; });
  EXPECT_THROW(controller.perform_paste_key(), AutomationCancelled);
  EXPECT_EQ(timed_calls(input), (std::vector<std::string>{"key 0x11 down@0", "key 0x56 down@0", "key 0x56 up@20",
                                                          "key 0x11 up@20"}));
  EXPECT_TRUE(controller.pressed_keys().empty());
}

TEST_F(ControllerFixture, HeldShiftSurvivesStopUntilFinalRelease) {
  install_stop_test();
  controller.press_shift();
  EXPECT_EQ(controller.pressed_keys(), std::set<uint8_t>{vk::SHIFT});
  stop = true;
  EXPECT_THROW(controller.press_key("Tab"), AutomationCancelled);
  EXPECT_EQ(controller.pressed_keys(), std::set<uint8_t>{vk::SHIFT});
  input.clear();
  controller.release_all_inputs();
  EXPECT_EQ(input.texts(), std::vector<std::string>{"key 0x10 up"});
  EXPECT_TRUE(controller.pressed_keys().empty());
  EXPECT_TRUE(input.keys_down().empty());
}

TEST_F(ControllerFixture, HeldCtrlThenCopyLeavesCtrlUpAndUnrecorded) {
  controller.press_ctrl();
  controller.perform_copy_key();
  EXPECT_TRUE(controller.pressed_keys().empty());
  EXPECT_TRUE(input.keys_down().empty());
  input.clear();
  controller.release_ctrl();  // one more key-up: harmless
  EXPECT_EQ(input.texts(), std::vector<std::string>{"key 0x11 up"});
}

TEST_F(ControllerFixture, ReleaseAllSendsUpFlagsWithoutExtendedBit) {
  install_stop_test();
  // Interrupt an extended key and a right button while held, then release from "outside".
  clock.schedule(0.01, [this] {
    controller.release_all_inputs();
    stop = true;
  });
  EXPECT_THROW(controller.press_key("Delete"), AutomationCancelled);
  const auto calls = input.texts();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1], "key 0x2E up");      // the release: no extended flag
  EXPECT_EQ(calls[2], "key 0x2E up ext");  // the operation's own key-up: harmless twice
  input.clear();
  stop = false;
  clock.schedule(clock.now() + 0.12, [this] { controller.release_all_inputs(); });
  controller.right_click_at_position(0, 0);
  EXPECT_EQ(input.texts(), (std::vector<std::string>{"move 0,0", "mouse RIGHTDOWN", "mouse RIGHTUP", "mouse RIGHTUP"}));
}

TEST_F(ControllerFixture, SmartSleep) {
  install_stop_test();
  controller.smart_sleep(1.0);
  EXPECT_EQ(clock.now_us(), 1'000'000);
  controller.smart_sleep(-1);
  EXPECT_EQ(clock.now_us(), 1'000'000);
  clock.schedule(1.3333, [this] { stop = true; });
  EXPECT_THROW(controller.smart_sleep(5), AutomationCancelled);
  EXPECT_EQ(clock.now_us(), 1'333'300);  // woken at the request, not at the next step
  // A wait of 0 still tests.
  EXPECT_THROW(controller.smart_sleep(0), AutomationCancelled);
}

TEST_F(ControllerFixture, BusyClipboard) {
  std::vector<std::string> reports;
  auto report = [&](const std::string& s) { reports.push_back(s); };
  clipboard.set_busy(-1, "(5, 'OpenClipboard', '액세스가 거부되었습니다.')");
  try {
    controller.paste_text("x", report);
    FAIL() << "no failure";
  } catch (const automation::InputError& e) {
    const std::string want =
        "클립보드를 사용할 수 없습니다 (다른 프로그램이 점유 중): (5, 'OpenClipboard', '액세스가 거부되었습니다.')";
    EXPECT_EQ(e.what(), want);
    EXPECT_EQ(reports, std::vector<std::string>{"클립보드 오류: " + want});
  }
  EXPECT_EQ(clipboard.attempts(), 10);
  EXPECT_EQ(clock.now_us(), 500'000);  // ten failures, each followed by 0.05 s
  EXPECT_TRUE(input.keys_down().empty());
  for (const auto& t : input.texts()) EXPECT_EQ(t, "clipboard busy");  // no Ctrl+V

  // Busy for three attempts: the fourth succeeds after 0.15 s and the paste follows.
  input.clear();
  clipboard.set_busy(3);
  const int64_t start = clock.now_us();
  controller.paste_text("값", report);
  EXPECT_EQ(clipboard.text(), "값");
  EXPECT_EQ(clock.now_us() - start, 150'000 + 150'000);
  EXPECT_EQ(input.texts().back(), "key 0x11 up");

  // A stop between attempts ends the retries with the cancellation.
  install_stop_test();
  clipboard.set_busy(-1);
  clock.schedule(clock.now() + 0.07, [this] { stop = true; });
  reports.clear();
  EXPECT_THROW(controller.paste_text("y", report), AutomationCancelled);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ControllerFixture, FailingSetCursorPosIsAnErrorWithNothingPressed) {
  input.set_cursor_fails(true);
  EXPECT_THROW(controller.double_click_at_position(1, 1), automation::InputError);
  EXPECT_EQ(input.texts(), std::vector<std::string>{"move 1,1"});
}

// The main thread's release may overlap any operation of the worker; the records
// stay consistent and nothing is left down.
TEST(InputControllerThreads, ReleaseFromAnotherThreadDuringOperations) {
  automation::RealClock clock;
  platform::FakeInput input;
  InputController controller(input, clock);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      controller.press_shift();
      controller.click_at_position(i, i);
      controller.perform_copy_key();
      controller.release_shift();
    }
    done = true;
  });
  while (!done) {
    controller.release_all_inputs();
    (void)controller.pressed_keys();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  worker.join();
  controller.release_all_inputs();
  EXPECT_TRUE(controller.pressed_keys().empty());
  EXPECT_TRUE(input.keys_down().empty());
  EXPECT_TRUE(input.buttons_down().empty());
}

namespace {

// Waits that return at once (a stop test is still asked): the worker runs its
// operations back to back, so stops land in every part of them.
class InstantClock : public automation::Clock {
 public:
  double now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  bool wait_until(double, const StopTest& stop, double) override {
    if (stop && stop()) return true;
    std::this_thread::yield();
    return false;
  }
  void wake() override {}
};

// The recording fake, slow to take a key-down: a random few microseconds pass
// between the controller's call and the moment the key counts as down.
class SlowKeyInput : public platform::FakeInput {
 public:
  void keybd_event(uint8_t virtual_key, uint32_t flags) override {
    if ((flags & platform::KEY_UP) == 0) {
      thread_local std::mt19937 random{std::random_device{}()};
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40)(random)));
    }
    FakeInput::keybd_event(virtual_key, flags);
  }
};

}  // namespace

// A stop from the main thread (the flag, then the release of everything held) at
// a random moment of held modifiers, strokes and shortcuts; the worker then ends
// the way a run does, with its own final release. Nothing may be left down.
TEST(InputControllerThreads, StopsAtRandomMomentsLeaveNoKeyDown) {
  InstantClock clock;
  std::mt19937 random{std::random_device{}()};
  int interrupted = 0;
  for (int round = 0; round < 300; ++round) {
    SlowKeyInput input;
    InputController controller(input, clock);
    std::atomic<bool> stop{false};
    controller.cancel_check_callback = [&stop] { return stop.load(); };
    std::atomic<bool> cancelled{false};
    std::thread worker([&] {
      try {
        for (int i = 0; i < 1000; ++i) {
          controller.press_shift();
          controller.press_ctrl();
          controller.press_key("Tab");
          controller.release_shift();
          controller.perform_copy_key();
          controller.release_ctrl();
        }
      } catch (const AutomationCancelled&) {
        cancelled = true;
      }
      controller.release_all_inputs();  // the run's final release
    });
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
    stop = true;
    controller.release_all_inputs();
    worker.join();
    interrupted += cancelled ? 1 : 0;
    ASSERT_TRUE(input.keys_down().empty()) << "round " << round << ": key 0x" << std::hex
                                           << static_cast<int>(input.keys_down().front()) << " left down";
    ASSERT_TRUE(controller.pressed_keys().empty()) << "round " << round;
  }
  EXPECT_GT(interrupted, 250);  // the stops did land inside the operations
}

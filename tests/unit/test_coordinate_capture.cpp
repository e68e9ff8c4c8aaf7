#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "app/automation/coordinate_capture.hpp"
#include "app/platform/fake_input.hpp"

using namespace zendri;
using automation::CoordinateCapture;
using platform::vk::LBUTTON;
using platform::vk::RBUTTON;

namespace {

// The window's poll chain in virtual time: a poll at arming time, then one every
// 10 ms while the capture answers Continue.
struct Chain {
  double now_ms = 0;
  platform::FakeInput input{[this] { return now_ms / 1000.0; }};
  CoordinateCapture capture{&input};

  struct Result {
    CoordinateCapture::Step last;
    double at_ms;
    int polls;
  };
  Result run(int target, double horizon_ms) {
    int polls = 0;
    while (true) {
      ++polls;
      const auto step = capture.poll(target);
      if (step != CoordinateCapture::Step::Continue || now_ms >= horizon_ms) return {step, now_ms, polls};
      now_ms += automation::CAPTURE_POLL_INTERVAL_MS;
    }
  }
};

// The key grabs the capture made, in order.
std::vector<std::string> grabs(const platform::FakeInput& input) {
  std::vector<std::string> out;
  for (const auto& text : input.texts(true)) {
    if (text.find("grab ") != std::string::npos) out.push_back(text);
  }
  return out;
}

struct Press {
  uint8_t button;
  double from_ms, to_ms;
};

}  // namespace

// The arming press is never captured; the first press after both buttons were seen
// up is, at the poll that sees it.
TEST(CoordinateCapture, CapturesFirstPressAfterRelease) {
  struct Case {
    const char* name;
    std::vector<Press> presses;
    std::optional<double> captured_at_ms;
  };
  const Case cases[] = {
      {"arming press held, then a left press", {{LBUTTON, 0, 35}, {LBUTTON, 100, 160}}, 100},
      {"right press captures like a left one", {{LBUTTON, 0, 5}, {RBUTTON, 57, 90}}, 60},
      {"arming press already up at the first poll", {{LBUTTON, 200, 210}}, 200},
      {"a click before the arming", {{LBUTTON, -50, -45}, {LBUTTON, 200, 210}}, 200},
      {"held arming press only", {{LBUTTON, 0, 1000}}, std::nullopt},
      {"arming right press held, a left press meanwhile", {{RBUTTON, 0, 300}, {LBUTTON, 100, 150}}, std::nullopt},
      {"press and release between two polls", {{LBUTTON, 0, 5}, {LBUTTON, 41, 48}}, 50},
      {"a right click down and up at once", {{LBUTTON, 0, 5}, {RBUTTON, 73, 73}}, 80},
      // A tap on the entry that the press watch counts only after the first poll
      // is still the arming press; the tap on the target after it is captured.
      {"the arming tap counted late, then a tap", {{LBUTTON, 3, 3}, {LBUTTON, 200, 200}}, 200},
      {"the arming tap counted late, nothing after", {{LBUTTON, 12, 12}}, std::nullopt},
  };
  for (const auto& c : cases) {
    Chain chain;
    for (const auto& p : c.presses) chain.input.add_physical_press(p.button, p.from_ms / 1000.0, p.to_ms / 1000.0);
    chain.input.set_cursor_pos_reading(platform::ScreenPoint{-1200, 300});
    chain.capture.arm(3);
    const auto r = chain.run(3, 500);
    if (c.captured_at_ms) {
      EXPECT_EQ(r.last, CoordinateCapture::Step::Captured) << c.name;
      EXPECT_DOUBLE_EQ(r.at_ms, *c.captured_at_ms) << c.name;
      EXPECT_EQ(chain.capture.position(), (platform::ScreenPoint{-1200, 300})) << c.name;
      EXPECT_TRUE(chain.capture.armed_for(3)) << c.name << ": stays armed until written";
    } else {
      EXPECT_EQ(r.last, CoordinateCapture::Step::Continue) << c.name;
    }
  }
}

TEST(CoordinateCapture, ReplacedOrFinishedChainsEnd) {
  Chain chain;
  chain.capture.arm(2);
  EXPECT_EQ(chain.capture.poll(2), CoordinateCapture::Step::Continue);
  chain.capture.arm(automation::START_COORDINATE_TARGET);  // another entry armed
  EXPECT_TRUE(chain.capture.waiting_for_release);
  EXPECT_EQ(chain.capture.poll(2), CoordinateCapture::Step::Ended);
  EXPECT_EQ(chain.capture.poll(automation::START_COORDINATE_TARGET), CoordinateCapture::Step::Continue);
  chain.capture.finish();
  EXPECT_FALSE(chain.capture.active());
  EXPECT_FALSE(chain.capture.waiting_for_release);
  EXPECT_EQ(chain.capture.poll(automation::START_COORDINATE_TARGET), CoordinateCapture::Step::Ended);
}

// The platform cannot tell where the pointer is: the position is 0, 0. It cannot
// tell the button state: the button counts as up, so nothing is ever captured.
TEST(CoordinateCapture, PlatformFailures) {
  Chain chain;
  chain.input.set_cursor_pos_reading(std::nullopt);
  chain.input.add_physical_press(LBUTTON, 0.07, 0.08);
  chain.capture.arm(1);
  EXPECT_EQ(chain.run(1, 150).last, CoordinateCapture::Step::Captured);
  EXPECT_EQ(chain.capture.position(), (platform::ScreenPoint{0, 0}));

  struct Throwing : platform::FakeInput {
    uint16_t get_async_key_state(uint8_t) override { throw std::runtime_error("no display"); }
  } throwing;
  CoordinateCapture capture(&throwing);
  capture.arm(1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(capture.poll(1), CoordinateCapture::Step::Continue);
  EXPECT_FALSE(capture.waiting_for_release);
}

// ESC ends a waiting capture wherever the focus is (an ESC from before the arming
// does not); the capture key is the one chosen, taken while the capture waits and
// given back after it, also when the choice changes meanwhile.
TEST(CoordinateCapture, EscapeAndTheChosenKey) {
  using platform::vk::ESCAPE;
  const uint8_t f8 = platform::vk::F1 + 7;
  struct Case {
    const char* name;
    std::vector<Press> presses;
    CoordinateCapture::Step last;
    double at_ms;
    bool by_key;
  };
  const Case cases[] = {
      {"ESC while waiting", {{ESCAPE, 118, 118}}, CoordinateCapture::Step::Escaped, 120, false},
      {"ESC while the arming press is held", {{LBUTTON, 0, 300}, {ESCAPE, 25, 26}}, CoordinateCapture::Step::Escaped, 30, false},
      {"ESC before the arming", {{ESCAPE, -40, -39}}, CoordinateCapture::Step::Continue, 400, false},
      {"the chosen key", {{f8, 150, 150}}, CoordinateCapture::Step::Captured, 150, true},
      {"the default key is not the chosen one", {{platform::vk::GRAVE, 150, 160}}, CoordinateCapture::Step::Continue, 400, false},
  };
  for (const auto& c : cases) {
    Chain chain;
    chain.capture.set_key(f8);
    for (const auto& p : c.presses) chain.input.add_physical_press(p.button, p.from_ms / 1000.0, p.to_ms / 1000.0);
    chain.capture.arm(2);
    const auto r = chain.run(2, 400);
    EXPECT_EQ(r.last, c.last) << c.name;
    EXPECT_DOUBLE_EQ(r.at_ms, c.at_ms) << c.name;
    if (c.last == CoordinateCapture::Step::Captured) {
      EXPECT_EQ(chain.capture.by_key(), c.by_key) << c.name;
    }
    chain.capture.finish();
    EXPECT_EQ(grabs(chain.input), (std::vector<std::string>{"grab 0x77", "ungrab 0x77"})) << c.name;
  }

  Chain chain;
  chain.capture.arm(1);  // the default key
  chain.capture.set_key(platform::vk::INSERT);
  chain.capture.finish();
  EXPECT_EQ(grabs(chain.input), (std::vector<std::string>{"grab 0xC0", "ungrab 0xC0", "grab 0x2D", "ungrab 0x2D"}));
}

// The keys the settings may choose for capture and pause: the defaults a laptop
// has without Fn, a stored code outside the list taken as the default, the names
// every text uses, and no key the run itself sends or that stops it.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/automation/app_keys.hpp"

using namespace zendri;
namespace vk = platform::vk;

TEST(AppKeys, ChoicesDefaultsAndNames) {
  struct Case {
    uint8_t stored;
    uint8_t used;
    const char* name;
  };
  const Case cases[] = {
      {0, vk::GRAVE, "`"},                 // nothing chosen: the default
      {vk::GRAVE, vk::GRAVE, "`"},
      {vk::INSERT, vk::INSERT, "Insert"},
      {vk::SCROLL, vk::SCROLL, "Scroll Lock"},  // still offered
      {vk::PAUSE, vk::PAUSE, "Pause"},
      {vk::F1, vk::F1, "F1"},
      {vk::F1 + 7, vk::F1 + 7, "F8"},
      {vk::F12, vk::F12, "F12"},
      {vk::ESCAPE, vk::GRAVE, "`"},        // ESC stops: never a choice
      {vk::TAB, vk::GRAVE, "`"},           // a key the run sends itself
      {vk::KEY_V, vk::GRAVE, "`"},
      {0xFF, vk::GRAVE, "`"},
  };
  for (const auto& c : cases) {
    common::AppSettings settings;
    settings.capture_key = c.stored;
    settings.pause_key = c.stored;
    EXPECT_EQ(automation::capture_key_of(settings), c.used) << int{c.stored};
    EXPECT_EQ(automation::pause_key_of(settings), c.used) << int{c.stored};
    EXPECT_EQ(automation::key_name(automation::capture_key_of(settings)), c.name) << int{c.stored};
  }
  EXPECT_EQ(automation::key_name(vk::TAB), "");
  EXPECT_EQ(automation::key_long_name(vk::GRAVE), "` (숫자 1 왼쪽)");
  EXPECT_EQ(automation::key_long_name(vk::INSERT), "Insert");
  // None of the keys the run's events press is offered.
  for (uint8_t sent : {vk::BACK, vk::TAB, vk::RETURN, vk::SHIFT, vk::CONTROL, vk::ESCAPE, vk::SPACE, vk::PRIOR,
                       vk::NEXT, vk::END, vk::HOME, vk::LEFT, vk::UP, vk::RIGHT, vk::DOWN, vk::DEL, vk::KEY_C,
                       vk::KEY_V}) {
    EXPECT_FALSE(automation::is_key_choice(sent)) << int{sent};
  }
  const auto choices = automation::key_choices();
  EXPECT_EQ(choices.front().key, automation::DEFAULT_CAPTURE_KEY);
  EXPECT_TRUE(std::all_of(choices.begin(), choices.end(), [](const automation::KeyChoice& c) { return *c.name != 0; }));
}

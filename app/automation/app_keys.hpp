// The keys Zendri takes for itself: the capture key (a position without a click,
// while a capture waits) and the pause key (while a run goes on). Each is one of
// a short list of keys that the run's own events never send and that programs
// rarely need; the program's settings choose them (0 or a key outside the list:
// the default).
//
// The defaults: the key left of 1 (` ~) for both. Every laptop keyboard has it
// without Fn (F-keys, Pause, Scroll Lock and often Insert sit behind Fn; Korean
// keyboards put 한자 and 한/영 where Right Ctrl and Right Alt would be), the
// run's events never send it, and forms rarely need a backtick. It is taken only
// while a capture waits or a run goes on, so it types as usual the rest of the
// time.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/common/app_settings.hpp"
#include "app/platform/input_backend.hpp"

namespace zendri::automation {

struct KeyChoice {
  uint8_t key;       // virtual-key code
  const char* name;  // as every text names it
};

inline constexpr uint8_t DEFAULT_CAPTURE_KEY = platform::vk::GRAVE;
inline constexpr uint8_t DEFAULT_PAUSE_KEY = platform::vk::GRAVE;

// The keys the settings offer, default first.
std::span<const KeyChoice> key_choices();
// Whether `key` is one of them.
bool is_key_choice(uint8_t key);
// The name of a key of the list ("`", "Insert", "F8", "Scroll Lock"), else "".
std::string key_name(uint8_t key);

// The name with where the key is, where the name alone is easy to miss
// ("` (숫자 1 왼쪽)"); else the name.
std::string key_long_name(uint8_t key);

// The keys the settings choose, defaults filled in.
uint8_t capture_key_of(const common::AppSettings& settings);
uint8_t pause_key_of(const common::AppSettings& settings);

}  // namespace zendri::automation

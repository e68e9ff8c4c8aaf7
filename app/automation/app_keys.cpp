#include "app/automation/app_keys.hpp"

#include <algorithm>
#include <array>

namespace zendri::automation {

namespace {

namespace vk = platform::vk;

constexpr std::array<KeyChoice, 16> KEY_CHOICES = {{
    {vk::GRAVE, "`"},
    {vk::INSERT, "Insert"},
    {vk::SCROLL, "Scroll Lock"},
    {vk::PAUSE, "Pause"},
    {vk::F1, "F1"},
    {static_cast<uint8_t>(vk::F1 + 1), "F2"},
    {static_cast<uint8_t>(vk::F1 + 2), "F3"},
    {static_cast<uint8_t>(vk::F1 + 3), "F4"},
    {static_cast<uint8_t>(vk::F1 + 4), "F5"},
    {static_cast<uint8_t>(vk::F1 + 5), "F6"},
    {static_cast<uint8_t>(vk::F1 + 6), "F7"},
    {static_cast<uint8_t>(vk::F1 + 7), "F8"},
    {static_cast<uint8_t>(vk::F1 + 8), "F9"},
    {static_cast<uint8_t>(vk::F1 + 9), "F10"},
    {static_cast<uint8_t>(vk::F1 + 10), "F11"},
    {vk::F12, "F12"},
}};

uint8_t chosen(uint8_t key, uint8_t fallback) { return is_key_choice(key) ? key : fallback; }

}  // namespace

std::span<const KeyChoice> key_choices() { return KEY_CHOICES; }

bool is_key_choice(uint8_t key) {
  return std::any_of(KEY_CHOICES.begin(), KEY_CHOICES.end(), [key](const KeyChoice& c) { return c.key == key; });
}

std::string key_name(uint8_t key) {
  for (const auto& c : KEY_CHOICES) {
    if (c.key == key) return c.name;
  }
  return {};
}

std::string key_long_name(uint8_t key) {
  if (key == vk::GRAVE) return "` (숫자 1 왼쪽)";
  return key_name(key);
}

uint8_t capture_key_of(const common::AppSettings& settings) {
  return chosen(settings.capture_key, DEFAULT_CAPTURE_KEY);
}

uint8_t pause_key_of(const common::AppSettings& settings) {
  return chosen(settings.pause_key, DEFAULT_PAUSE_KEY);
}

}  // namespace zendri::automation

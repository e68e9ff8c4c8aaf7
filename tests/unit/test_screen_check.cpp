// The screen check's matcher on patches taken from a real Tk form under Xvfb
// (tests/unit/data/screen, made with tests/e2e/slow_form.py --pose), the PNG and
// base64 forms profiles keep, and the fake screen the engine tests read.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/automation/screen_check.hpp"
#include "app/common/pixel_image.hpp"
#include "app/platform/fake_screen.hpp"

using namespace zendri;
using common::PixelImage;

namespace {

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

PixelImage patch(const std::string& name) {
  const std::string path = std::string(ZENDRI_SOURCE_DIR) + "/tests/unit/data/screen/" + name + ".png";
  std::string error;
  auto image = common::decode_png(read_bytes(path), &error);
  if (!image) ADD_FAILURE() << path << ": " << error;
  return image.value_or(PixelImage{});
}

PixelImage solid(int32_t w, int32_t h, uint32_t color) {
  return PixelImage{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * static_cast<size_t>(h), color)};
}

}  // namespace

struct MatchCase {
  const char* expected;
  const char* shown;
  bool matches;
};

class ScreenMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ScreenMatch, RealPatches) {
  const auto& c = GetParam();
  const PixelImage expected = patch(c.expected);
  const PixelImage shown = patch(c.shown);
  ASSERT_EQ(expected.width, automation::SCREEN_PATCH_SIZE);
  const auto result = automation::compare_patch(expected, shown);
  EXPECT_EQ(result.matches, c.matches) << c.expected << " vs " << c.shown << ": strong " << result.strong_fraction
                                       << ", mild " << result.mild_fraction;
  // The same answer whichever of the two was taken first.
  EXPECT_EQ(automation::compare_patch(shown, expected).matches, c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    TkForm, ScreenMatch,
    ::testing::Values(MatchCase{"field_ready", "field_ready", true},
                      // A blinking caret: the field with the focus, caret off and on.
                      MatchCase{"field_focus", "field_caret", true},
                      // Taken without the focus, shown with it: the focus ring and the caret.
                      MatchCase{"field_ready", "field_caret", true},
                      // The spot one pixel off: every edge and glyph moved, as antialiasing
                      // and subpixel placement may do.
                      MatchCase{"field_ready", "field_ready_shifted", true},
                      // The pointer over the button: its hover colour.
                      MatchCase{"button_ready", "button_hover", true},
                      // A dialog over the field, the form's window without its widgets,
                      // the form greyed while busy.
                      MatchCase{"field_ready", "field_dialog", false},
                      MatchCase{"field_ready", "field_empty", false},
                      MatchCase{"field_ready", "field_busy", false},
                      MatchCase{"field_caret", "field_dialog", false},
                      // Another widget altogether.
                      MatchCase{"field_ready", "button_ready", false}));

TEST(ScreenMatchNumbers, DimmingOverlayAndSizes) {
  const PixelImage ready = patch("field_ready");
  // A translucent dark layer over the form (a busy overlay): every pixel at 60 %.
  PixelImage dimmed = ready;
  for (uint32_t& p : dimmed.pixels) {
    const uint32_t r = ((p >> 16) & 0xFF) * 6 / 10, g = ((p >> 8) & 0xFF) * 6 / 10, b = (p & 0xFF) * 6 / 10;
    p = (r << 16) | (g << 8) | b;
  }
  EXPECT_FALSE(automation::compare_patch(ready, dimmed).matches);
  // A thin vertical line anywhere (a caret at a new place) is a few per cent at most.
  PixelImage line = ready;
  for (int y = 14; y < 34; ++y) line.pixels[static_cast<size_t>(y) * 48 + 30] = 0;
  EXPECT_TRUE(automation::compare_patch(ready, line).matches);
  // Images of another size, or none, never match.
  EXPECT_FALSE(automation::compare_patch(ready, solid(47, 48, 0xFFFFFF)).matches);
  EXPECT_FALSE(automation::compare_patch(PixelImage{}, PixelImage{}).matches);
}

// A blinking caret inside the spot: one grab taken while it shows waits for it on
// every row; a patch of several grabs leaves its pixels out and still sees what
// else changes.
TEST(ScreenPatchFromGrabs, LeavesOutWhatBlinksAndNothingElse) {
  PixelImage field = solid(48, 48, 0xFFFFFF);
  for (int32_t i = 0; i < 48; ++i) {
    for (const size_t at : {static_cast<size_t>(i), static_cast<size_t>(47 * 48 + i), static_cast<size_t>(i * 48),
                            static_cast<size_t>(i * 48 + 47)}) {
      field.pixels[at] = 0x808080;
    }
  }
  PixelImage caret = field;
  for (int32_t y = 4; y < 44; ++y) {
    for (int32_t x = 20; x < 24; ++x) caret.pixels[static_cast<size_t>(y * 48 + x)] = 0x000000;
  }
  EXPECT_FALSE(automation::compare_patch(caret, field).matches);  // one grab, the caret on

  const PixelImage taken = automation::patch_from_grabs({caret, field, caret, field, caret, field, caret});
  EXPECT_EQ(taken.pixels, caret.pixels);  // the last grab
  ASSERT_EQ(taken.ignored.size(), taken.pixels.size());
  EXPECT_GT(automation::ignored_fraction(taken), 0.05);
  EXPECT_LT(automation::ignored_fraction(taken), 0.15);
  EXPECT_TRUE(automation::compare_patch(taken, field).matches);
  EXPECT_TRUE(automation::compare_patch(taken, caret).matches);
  // Outside the caret everything counts: the field greyed, a text typed beside it.
  EXPECT_FALSE(automation::compare_patch(taken, solid(48, 48, 0xC0C0C0)).matches);
  PixelImage typed = field;
  for (int32_t y = 10; y < 38; ++y) {
    for (int32_t x = 28; x < 44; ++x) typed.pixels[static_cast<size_t>(y * 48 + x)] = 0x202020;
  }
  EXPECT_FALSE(automation::compare_patch(taken, typed).matches);

  // A Tk entry with the focus, caret off and on: its look either way, not a dialog over it.
  const PixelImage tk = automation::patch_from_grabs({patch("field_caret"), patch("field_focus"), patch("field_caret")});
  EXPECT_TRUE(automation::compare_patch(tk, patch("field_focus")).matches);
  EXPECT_FALSE(automation::compare_patch(tk, patch("field_dialog")).matches);

  // Grabs that agree leave nothing out; no grabs or grabs of two sizes give nothing.
  EXPECT_TRUE(automation::patch_from_grabs({field, field, field}).ignored.empty());
  EXPECT_TRUE(automation::patch_from_grabs({}).empty());
  EXPECT_TRUE(automation::patch_from_grabs({field, solid(40, 48, 0)}).empty());
  // A patch that leaves out every pixel matches nothing.
  PixelImage blind = field;
  blind.ignored.assign(blind.pixels.size(), 1);
  EXPECT_FALSE(automation::compare_patch(blind, field).matches);
}

TEST(ScreenPatchFromGrabs, TheLeftOutPixelsAsAProfileKeepsThem) {
  PixelImage image = solid(48, 48, 0x336699);
  EXPECT_EQ(common::encode_mask_text(image), "");  // nothing left out
  image.ignored.assign(image.pixels.size(), 0);
  image.ignored[7] = image.ignored[100] = 1;
  const std::string text = common::encode_mask_text(image);
  PixelImage back = solid(48, 48, 0x336699);
  ASSERT_TRUE(common::apply_mask_text(back, text));
  EXPECT_EQ(back.ignored, image.ignored);
  PixelImage other = solid(40, 40, 0);
  std::string error;
  EXPECT_FALSE(common::apply_mask_text(other, text, &error));
  EXPECT_TRUE(other.ignored.empty());
  EXPECT_NE(error.find("크기"), std::string::npos) << error;
  EXPECT_FALSE(common::apply_mask_text(other, "%%%", &error));
}

TEST(ScreenPatchRect, CentredOnThePoint) {
  const auto r = automation::patch_rect_around(100, 50);
  EXPECT_EQ(r.x, 76);
  EXPECT_EQ(r.y, 26);
  EXPECT_EQ(r.width, 48);
  EXPECT_EQ(r.height, 48);
}

TEST(ScreenNotReadyText, NamesTheColumnAndTheTime) {
  EXPECT_EQ(automation::screen_not_ready_text("B", 10.0), "화면이 준비되지 않았습니다: B열 (10초)");
  EXPECT_EQ(automation::screen_not_ready_text("AA", 2.5), "화면이 준비되지 않았습니다: AA열 (2.5초)");
}

TEST(PatchText, RoundTripAndRefusals) {
  const PixelImage caret = patch("field_caret");
  const std::string text = common::encode_patch_text(caret);
  ASSERT_FALSE(text.empty());
  std::string error;
  const auto back = common::decode_patch_text(text, &error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(*back, caret);
  // base64 itself, padding included.
  for (const std::string& bytes :
       std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)}) {
    EXPECT_EQ(common::base64_decode(common::base64_encode(bytes)), bytes);
  }
  EXPECT_EQ(common::base64_encode("ab"), "YWI=");

  struct Bad {
    std::string text;
    const char* why;
  };
  const std::string png = common::encode_png(caret);
  const Bad bad[] = {
      {"이미지", "base64"},                                              // not base64
      {"YWJj=YWJj", "base64"},                                          // data after the padding
      {common::base64_encode("plain text, not an image"), "PNG"},       // no PNG signature
      {common::base64_encode(png.substr(0, png.size() / 2)), "손상"},   // cut short
      {common::base64_encode(common::encode_png(solid(300, 2, 0))), "크기"},  // too large
  };
  for (const auto& b : bad) {
    std::string why;
    EXPECT_FALSE(common::decode_patch_text(b.text, &why).has_value()) << b.text;
    EXPECT_NE(why.find(b.why), std::string::npos) << why;
  }
  std::string why;
  EXPECT_FALSE(common::decode_patch_text(std::string(common::MAX_PATCH_TEXT_BYTES + 4, 'A'), &why));
  EXPECT_FALSE(why.empty());
}

TEST(FakeScreen, PaintsAndReadsWithBlackOffTheCanvas) {
  platform::FakeScreen screen(100, 80, 0x112233);
  screen.fill(10, 10, 5, 5, 0xFF0000);
  const auto grab = screen.grab(8, 8, 4, 4);
  ASSERT_TRUE(grab);
  EXPECT_EQ(grab->at(0, 0), 0x112233u);
  EXPECT_EQ(grab->at(2, 2), 0xFF0000u);
  const auto edge = screen.grab(-2, 78, 4, 4);
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->at(0, 0), 0u);
  EXPECT_EQ(edge->at(2, 0), 0x112233u);
  EXPECT_EQ(edge->at(2, 3), 0u);
  screen.set_unreadable(true);
  EXPECT_FALSE(screen.grab(0, 0, 4, 4));
  EXPECT_EQ(screen.grabs(), 3);
}

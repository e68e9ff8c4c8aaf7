#include "app/ui/grid/text_layout.hpp"

#include <algorithm>

namespace zendri::ui {

int text_line_count(std::string_view text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

int text_line_count(const QString& text) {
  return static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
}

double vertical_text_shift(double top, double bottom, double line_height, int line_count) {
  const double line = std::max(1.0, line_height);
  const int lines = std::max(1, line_count);
  return std::max(0.0, (bottom - top - line * lines) / 2.0 - 3.0);
}

double header_text_shift(double header_height, double line_height) {
  return vertical_text_shift(0.0, header_height, line_height, 1);
}

}  // namespace zendri::ui

#include "app/ui/grid/text_layout.hpp"

#include <QFontMetrics>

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

QString elide_line_end(const QFontMetrics& metrics, const QString& line, int room) {
  if (room <= 0) return {};
  const qsizetype bound = static_cast<qsizetype>(room) * 4 + 64;
  const QString head = line.size() > bound ? line.left(bound) : line;
  QString elided = metrics.elidedText(head, Qt::ElideRight, room);
  // The cut-down head fitted whole (characters of no width): still not the whole line.
  if (head.size() < line.size() && elided == head) {
    elided = metrics.elidedText(head + QChar(0x2026), Qt::ElideRight, room);
  }
  return elided;
}

}  // namespace zendri::ui

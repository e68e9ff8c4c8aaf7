// The position preview: overlay_show_ms, from the request to a painted layer of
// 200 markers over the screen (markers placed, shape set, window shown, one
// paint), median of 7.
#include <QApplication>

#include <vector>

#include "app/ui/position_overlay.hpp"
#include "bench/figures.hpp"
#include "bench/timing.hpp"
#include "bench/ui_settle.hpp"

using namespace zendri;

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"overlay_show_ms"}, [&] {
    QApplication app(argc, argv);
    std::vector<double> times;
    for (int round = 0; round < 7; ++round) {
      std::vector<ui::PositionMarker> markers;
      for (int i = 0; i < 200; ++i) {
        markers.push_back({QStringLiteral("%1 클릭").arg(QChar(u'A' + i % 26)), QPoint(40 + (i % 20) * 70, 40 + (i / 20) * 80),
                           i % 2 == 0, false});
      }
      ui::PositionOverlay overlay;
      const auto start = bench::Clock::now();
      overlay.show_markers(std::move(markers));
      overlay.repaint();
      bench::settle();
      times.push_back(bench::ms_since(start));
      overlay.hide();
      bench::settle();
    }
    bench::print_figure("overlay_show_ms", bench::median(times));
    return 0;
  });
}

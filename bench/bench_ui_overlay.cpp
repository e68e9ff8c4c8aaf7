// The position preview, 200 markers over the screen (markers placed, shape set,
// window shown, one paint):
//   overlay_show_ms: showing them on the layer once it exists (every showing after
//     the first in a session), median of 7;
//   overlay_first_show_ms: the first showing, the layer's window created with it,
//     median of 7 fresh layers.
#include <QApplication>

#include <vector>

#include "app/ui/position_overlay.hpp"
#include "bench/figures.hpp"
#include "bench/timing.hpp"
#include "bench/ui_settle.hpp"

using namespace zendri;

int main(int argc, char** argv) {
  return bench::figures_main(argc, argv, {"overlay_show_ms", "overlay_first_show_ms"}, [&] {
    QApplication app(argc, argv);
    const auto markers = [](int round) {
      std::vector<ui::PositionMarker> out;
      for (int i = 0; i < 200; ++i) {
        out.push_back({QStringLiteral("%1 클릭").arg(QChar(u'A' + i % 26)),
                       QPoint(40 + (i % 20) * 70 + round, 40 + (i / 20) * 80), i % 2 == 0, false});
      }
      return out;
    };
    const auto show = [](ui::PositionOverlay& overlay, std::vector<ui::PositionMarker> m) {
      const auto start = bench::Clock::now();
      overlay.show_markers(std::move(m));
      overlay.repaint();
      bench::settle();
      const double ms = bench::ms_since(start);
      overlay.hide();
      bench::settle();
      return ms;
    };
    std::vector<double> first, again;
    ui::PositionOverlay kept;
    show(kept, markers(0));
    for (int round = 1; round <= 7; ++round) {
      ui::PositionOverlay fresh;
      first.push_back(show(fresh, markers(round)));
      again.push_back(show(kept, markers(round)));
    }
    bench::print_figure("overlay_show_ms", bench::median(again));
    bench::print_figure("overlay_first_show_ms", bench::median(first));
    return 0;
  });
}

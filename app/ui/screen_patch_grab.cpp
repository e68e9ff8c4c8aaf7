#include "app/ui/screen_patch_grab.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

#include "app/automation/screen_check.hpp"
#include "app/platform/window_system.hpp"

namespace zendri::ui {

namespace {

std::optional<common::PixelImage> grab_around(platform::ScreenReader* reader, int32_t x, int32_t y) {
  if (reader == nullptr) return std::nullopt;
  const auto rect = automation::patch_rect_around(x, y);
  return reader->grab(rect.x, rect.y, rect.width, rect.height);
}

}  // namespace

namespace {

// One patch being taken: the grabs so far and what to do with them.
struct PatchTaking {
  platform::ScreenReader* reader = nullptr;
  QPointer<QWidget> window;
  bool stepped_aside = false;
  int32_t x = 0, y = 0;
  std::vector<common::PixelImage> grabs;
  std::function<void(std::optional<common::PixelImage>)> done;

  // `patch` nullptr: the screen could not be read.
  void finish(common::PixelImage* patch) {
    if (stepped_aside && window) {
      window->showNormal();
      window->raise();
      window->activateWindow();
    }
    auto call = std::move(done);
    if (patch == nullptr) {
      call(std::nullopt);
    } else {
      call(std::move(*patch));
    }
  }
};

void next_grab(const std::shared_ptr<PatchTaking>& taking, QObject* context) {
  auto grab = grab_around(taking->reader, taking->x, taking->y);
  if (!grab) {
    taking->finish(nullptr);
    return;
  }
  taking->grabs.push_back(std::move(*grab));
  if (static_cast<int>(taking->grabs.size()) >= automation::SCREEN_PATCH_GRABS) {
    common::PixelImage patch = automation::patch_from_grabs(taking->grabs);
    taking->finish(patch.empty() ? nullptr : &patch);
    return;
  }
  QTimer::singleShot(automation::SCREEN_PATCH_GRAB_INTERVAL_MS, context, [taking, context] { next_grab(taking, context); });
}

}  // namespace

void take_screen_patch(platform::ScreenReader* reader, QWidget* window, int32_t x, int32_t y,
                       platform::InputBackend* backend, std::function<void(std::optional<common::PixelImage>)> done) {
  auto taking = std::make_shared<PatchTaking>();
  taking->reader = reader;
  taking->window = window;
  taking->x = x;
  taking->y = y;
  taking->done = std::move(done);
  // Zendri steps aside: the target's look with the focus is what a run meets.
  if (window != nullptr && window->isVisible() && !window->isMinimized()) {
    taking->stepped_aside = true;
    window->showMinimized();
  }
  QObject* context = QCoreApplication::instance();
  QTimer::singleShot(taking->stepped_aside ? SCREEN_PATCH_HIDE_MS : 0, context, [taking, backend, context] {
    if (backend != nullptr) {
      if (platform::WindowSystem* windows = backend->windows()) {
        if (const platform::WindowHandle target = windows->window_at({taking->x, taking->y}); target != 0) {
          backend->focus_window(target);
        }
      }
    }
    QTimer::singleShot(SCREEN_PATCH_SETTLE_MS, context, [taking, context] { next_grab(taking, context); });
  });
}

QString screen_patch_tooltip(const std::string& patch_text, const std::string& mask_text) {
  if (patch_text.empty()) return {};
  const int side = automation::SCREEN_PATCH_SIZE * 2;
  std::string shown = patch_text;
  QString left_out;
  if (!mask_text.empty()) {
    auto image = common::decode_patch_text(patch_text);
    if (image && common::apply_mask_text(*image, mask_text)) {
      // The pixels left out, tinted pink.
      for (size_t i = 0; i < image->pixels.size(); ++i) {
        if (image->ignored[i] == 0) continue;
        const uint32_t p = image->pixels[i];
        const uint32_t r = (((p >> 16) & 0xFF) + 0xFF) / 2, g = ((p >> 8) & 0xFF) / 2, b = ((p & 0xFF) + 0xC0) / 2;
        image->pixels[i] = (r << 16) | (g << 8) | b;
      }
      shown = common::encode_patch_text(*image);
      left_out = QStringLiteral("<p style='white-space:pre'>분홍 부분(%1%)은 가져오는 동안 바뀌어 비교하지 않습니다</p>")
                     .arg(static_cast<int>(automation::ignored_fraction(*image) * 100.0 + 0.5));
    }
  }
  return QStringLiteral("<p style='white-space:pre'>화면 확인: 좌표 주변이 이 모양일 때 실행합니다</p>"
                        "<p><img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%2\"></p>%3")
      .arg(QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size())))
      .arg(side)
      .arg(left_out);
}

}  // namespace zendri::ui

// "위치 보기": every position of the profile (the start coordinate and each
// column's) shown over the screens at once, bound ones at their window's current
// place, with a bar in front of every window to close it; ESC closes it whichever
// program has the focus. Positions outside every screen are named instead.
//
// It knows the place that holds it only through PositionPreviewHost.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

#include "app/editor/document.hpp"
#include "app/ui/automation_runtime.hpp"
#include "app/ui/position_overlay.hpp"

class QPushButton;
class QTimer;

namespace zendri::ui {

class CaptureBar;

class PositionPreviewHost {
 public:
  virtual ~PositionPreviewHost() = default;
  virtual void update_status(const QString& text) = 0;
  virtual QString column_label(int column) = 0;
};

class PositionPreview : public QObject {
 public:
  // How often ESC is looked for while the preview shows.
  static constexpr int ESC_POLL_MS = 50;

  PositionPreview(const editor::EditorDocument& document, const UiPlatform& platform, PositionPreviewHost& host,
                  QObject* parent = nullptr);

  // "위치 보기": checked while the preview shows.
  void set_button(QPushButton* button) { button_ = button; }

  // The markers the preview shows now, and the positions outside every screen
  // ("A (5000, 20)") when asked for.
  std::vector<PositionMarker> markers(QStringList* off_screen = nullptr) const;
  // Shows every position, or hides them when they show.
  void toggle();
  void hide();
  bool showing() const { return overlay_ != nullptr && overlay_->isVisible(); }
  // The layer, once it was shown.
  PositionOverlay* overlay() const { return overlay_; }

 private:
  const editor::EditorDocument& document_;
  const UiPlatform& platform_;
  PositionPreviewHost& host_;
  QPushButton* button_ = nullptr;
  QPointer<PositionOverlay> overlay_;
  QPointer<CaptureBar> bar_;  // its "닫기", above every window
  QTimer* esc_job_ = nullptr;
};

}  // namespace zendri::ui

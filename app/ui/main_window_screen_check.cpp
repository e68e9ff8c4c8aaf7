// The profile's screen-check wait time: "10초" after the start action in the
// toolbar ("화면 대기" in its tooltip), one setting for every column
// with "화면 확인", kept with undo like the start action; and the toolbar group
// of the profile's after-row check ("행 확인", row_check_control).
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/automation/app_keys.hpp"
#include "app/automation/screen_check.hpp"
#include "app/editor/row_check_step.hpp"
#include "app/editor/screen_wait_step.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_launcher.hpp"
#include "app/ui/row_check_control.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"
#include "app/ui/sheet_editor.hpp"
#include "app/ui/start_action_tools.hpp"

namespace zendri::ui {

void SpreadsheetApp::_build_screen_wait_box(QWidget* group, QHBoxLayout* row) {
  // One compact box after the start action, named by its tooltip: the toolbar
  // must still fit the smallest screens.
  const QString tip = QStringLiteral("화면 대기: 화면 확인을 켠 열이 화면이 준비되기를 기다리는 최대 시간\n"
                                     "(이 프로파일의 모든 열에 한 값; 넘으면 그 행은 오류로 남고 다음 행으로 넘어갑니다)");
  auto* spin = w_.screen_wait_spin = new QDoubleSpinBox(group);
  spin->setObjectName(QStringLiteral("screen_wait"));
  spin->setFont(ui_font(8));
  // Whole seconds here (a profile may hold a finer time; it is kept until changed).
  spin->setDecimals(0);
  spin->setRange(1.0, automation::MAX_SCREEN_CHECK_TIMEOUT_SECONDS);
  spin->setSingleStep(1.0);
  spin->setSuffix(QStringLiteral("초"));
  spin->setValue(document_.screen_check_timeout());
  spin->setToolTip(tip);
  spin->setKeyboardTracking(false);  // one change per value the user settles on
  connect(spin, &QDoubleSpinBox::valueChanged, start_tools_, &StartActionTools::on_screen_wait_change);
  row->addSpacing(2);
  row->addWidget(spin, 0, Qt::AlignVCenter | Qt::AlignLeft);
}

void SpreadsheetApp::_build_row_check_box(QWidget* group, QHBoxLayout* row) {
  // The after-row check: the same patches, after the row.
  struct RowCheckWindowHost final : RowCheckHost {
    explicit RowCheckWindowHost(SpreadsheetApp& window) : w(window) {}
    void update_status(const QString& text) override { w.update_status(text); }
    void keep_row_check(const common::RowCheckSetting& setting, const QString& label) override {
      w.sheet_editor().push_step(std::make_unique<editor::RowCheckStep>(w.document_, label.toStdString(), setting));
    }
    platform::ScreenReader* screen_reader() override { return w.ui_platform().screen; }
    platform::InputBackend* input_backend() override { return w.ui_platform().input; }
    std::optional<common::WindowBinding> binding_at(int x, int y) override {
      return w.run_launcher().binding_at(x, y);
    }
    uint8_t capture_key() const override { return automation::capture_key_of(w.app_settings()); }
    SpreadsheetApp& w;
  };
  w_.row_check_control = new RowCheckControl(group, document_, std::make_unique<RowCheckWindowHost>(*this));
  row->addWidget(w_.row_check_control, 0, Qt::AlignVCenter | Qt::AlignLeft);
}

}  // namespace zendri::ui

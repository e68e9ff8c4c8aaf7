// The run records keeper's host over the main window, and its place under the
// run log.
#include <QBoxLayout>
#include <QDesktopServices>

#include "app/common/app_settings.hpp"
#include "app/editor/evidence_step.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/run_log.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/widgets.hpp"
#include "app/ui/run_records_keeper.hpp"
#include "app/ui/sheet_editor.hpp"

namespace zendri::ui {

namespace {

class WindowRunRecordsHost final : public RunRecordsHost {
 public:
  WindowRunRecordsHost(SpreadsheetApp& window, std::filesystem::path settings_file,
                       std::function<bool(const QUrl&)> open_url)
      : w_(window), settings_file_(std::move(settings_file)), open_url_(std::move(open_url)) {}

  Dialogs& dialogs() override { return w_.dialogs(); }
  QWidget* dialog_parent() override { return &w_; }
  void add_debug_message(const QString& text) override { w_.add_debug_message(text); }
  void update_status(const QString& text) override { w_.update_status(text); }
  void put_summary(const std::vector<QString>& lines) override { w_.run_log().prepend(lines); }

  std::optional<common::EvidenceMode> evidence_choice() const override { return w_.document().evidence_mode(); }
  bool row_check_on() const override { return w_.document().row_check().enabled; }
  void choose_evidence(std::optional<common::EvidenceMode> mode) override {
    w_.sheet_editor().push_step(std::make_unique<editor::EvidenceModeStep>(w_.document(), "기록 사진", mode));
  }

  void watch_run(QObject* context, std::function<void(bool)> changed) override {
    QObject::connect(&w_.run_controller(), &RunController::state_changed, context,
                     [changed](RunState state) { changed(state != RunState::idle); });
  }
  void set_run_records(std::shared_ptr<automation::RunRecorder> records) override {
    if (auto engine = w_.engine()) engine->run_records = std::move(records);
  }
  platform::ScreenReader* screen() override { return w_.ui_platform().screen; }
  platform::WindowSystem* windows() override { return w_.ui_platform().windows; }
  automation::UiQueue* ui_queue() override { return w_.ui_queue().get(); }
  void show_pictures(std::function<QString(int)> picture_of) override {
    if (RunOutcomeMarks* marks = w_.run_marks()) marks->set_picture_source(std::move(picture_of));
  }
  bool open_url(const QUrl& url) override { return open_url_ ? open_url_(url) : QDesktopServices::openUrl(url); }
  common::AppSettings app_settings() override { return common::load_app_settings(settings_file_); }

 private:
  SpreadsheetApp& w_;
  std::filesystem::path settings_file_;
  std::function<bool(const QUrl&)> open_url_;
};

}  // namespace

RunRecordsKeeper* attach_run_records(SpreadsheetApp& window, const std::filesystem::path& data_dir,
                                     std::function<bool(const QUrl&)> open_url) {
  auto* keeper = new RunRecordsKeeper(
      std::make_unique<WindowRunRecordsHost>(window, data_dir / common::APP_SETTINGS_FILE_NAME, std::move(open_url)),
      data_dir, &window);
  window.run_records = keeper;
  // Last in the right column's scrolling part, under the profiles: the run's
  // controls stay first, and the run log keeps its place below the column.
  QWidget* side = window.widgets().right_side;
  if (auto* column = side != nullptr ? qobject_cast<QBoxLayout*>(side->layout()) : nullptr) {
    keeper->card()->setParent(side);
    column->addSpacing(12);
    column->addWidget(keeper->card());
  }
  return keeper;
}

}  // namespace zendri::ui

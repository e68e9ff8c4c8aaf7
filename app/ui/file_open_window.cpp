#include "app/ui/file_open_window.hpp"

#include <QBoxLayout>
#include <QPushButton>

#include <memory>

#include "app/ui/file_open.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/run_outcomes.hpp"

namespace zendri::ui {

namespace {

class WindowFileOpenHost final : public FileOpenHost {
 public:
  explicit WindowFileOpenHost(SpreadsheetApp& window) : w_(window) {}
  Dialogs& dialogs() override { return w_.dialogs(); }
  QWidget* dialog_parent() override { return &w_; }
  SheetGrid& grid() override { return *w_.grid(); }
  bool can_edit() const override { return !w_.automation_running(); }
  void update_status(const QString& text) override { w_.update_status(text); }
  void sheet_replaced() override {
    if (RunOutcomeMarks* marks = w_.run_marks()) marks->clear();
  }

 private:
  SpreadsheetApp& w_;
};

// The opener with the host it talks to.
class WindowFileOpener final : public FileOpener {
 public:
  WindowFileOpener(std::unique_ptr<FileOpenHost> host, QObject* parent)
      : FileOpener(*host, parent), host_(std::move(host)) {}

 private:
  std::unique_ptr<FileOpenHost> host_;
};

}  // namespace

FileOpener* install_file_opener(SpreadsheetApp& window, ProfileCard& card) {
  auto* opener = new WindowFileOpener(std::make_unique<WindowFileOpenHost>(window), &window);
  // The button goes into the row of "내보내기" and "가져오기": the card keeps its
  // height, and the window fits the screens it fitted before.
  QPushButton* import = card.import_button();
  QWidget* body = import->parentWidget();
  auto* box = qobject_cast<QBoxLayout*>(body->layout());
  auto* button = new QPushButton(QStringLiteral("파일 열기"), body);
  button->setObjectName(QStringLiteral("open_file_button"));
  button->setToolTip(QStringLiteral("Excel(.xlsx), CSV, 탭으로 구분된 텍스트 파일을 시트로 엽니다. "
                                    "파일을 시트에 끌어다 놓아도 됩니다."));
  button->setFocusPolicy(Qt::TabFocus);
  button->setFont(ui_font(10, true));
  button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  QBoxLayout* row = nullptr;
  for (int i = 0; box != nullptr && i < box->count() && row == nullptr; ++i) {
    auto* candidate = qobject_cast<QBoxLayout*>(box->itemAt(i)->layout());
    if (candidate != nullptr && candidate->indexOf(import) >= 0) row = candidate;
  }
  if (row != nullptr) {
    row->addWidget(button, 1);
  } else if (box != nullptr) {
    box->addWidget(button);
  }
  QObject::connect(button, &QPushButton::clicked, opener, [opener] { opener->open_file(); });
  if (SheetGrid* grid = window.grid()) opener->accept_drops_on(grid->viewport());
  return opener;
}

}  // namespace zendri::ui

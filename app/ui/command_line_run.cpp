#include "app/ui/command_line_run.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <cstdio>
#include <fstream>

#include "app/automation/engine.hpp"
#include "app/automation/run_outcomes.hpp"
#include "app/common/logging_config.hpp"
#include "app/platform/input_desktop.hpp"
#include "app/sheets/sheet_file.hpp"
#include "app/ui/file_open.hpp"
#include "app/ui/grid/sheet_grid.hpp"
#include "app/ui/main_window.hpp"
#include "app/ui/path_text.hpp"
#include "app/ui/profile_card.hpp"
#include "app/ui/run_outcomes.hpp"
#include "app/ui/run_controller.hpp"
#include "app/ui/run_launcher.hpp"

namespace zendri::ui {

namespace {

void say(const QString& text) { common::_safe_print(text.toStdString()); }

const char* outcome_text(automation::RowState state) {
  switch (state) {
    case automation::RowState::done: return "완료";
    case automation::RowState::failed: return "실패";
    case automation::RowState::skipped: return "건너뜀";
    case automation::RowState::interrupted:
    case automation::RowState::running: return "중단됨";
    default: return "실행 안 됨";
  }
}

}  // namespace

// --- Dialogs ---------------------------------------------------------------------------

void CommandLineDialogs::record(const QString& title, const QString& text, bool problem) {
  boxes.push_back({title, text, problem});
  say(QStringLiteral("[%1] %2").arg(title, text));
}

void CommandLineDialogs::show_info(QWidget* p, const QString& t, const QString& x) {
  if (unattended) return record(t, x, false);
  inner_->show_info(p, t, x);
}
void CommandLineDialogs::show_error(QWidget* p, const QString& t, const QString& x) {
  if (unattended) return record(t, x, true);
  inner_->show_error(p, t, x);
}
void CommandLineDialogs::show_warning(QWidget* p, const QString& t, const QString& x) {
  if (unattended) return record(t, x, true);
  inner_->show_warning(p, t, x);
}
bool CommandLineDialogs::ask_yes_no(QWidget* p, const QString& t, const QString& x) {
  if (unattended) {
    record(t, x, false);
    return true;  // the run's confirmation: the command line asked for the run
  }
  return inner_->ask_yes_no(p, t, x);
}
bool CommandLineDialogs::ask_yes_no_to_delete(QWidget* p, const QString& t, const QString& x) {
  if (unattended) {
    record(t, x, false);
    return false;  // nothing is deleted or replaced unasked
  }
  return inner_->ask_yes_no_to_delete(p, t, x);
}
int CommandLineDialogs::ask_choice(QWidget* p, const QString& t, const QString& x, const std::vector<QString>& a) {
  if (unattended) {
    record(t, x, false);
    return static_cast<int>(a.size()) - 1;  // the answer that cancels
  }
  return inner_->ask_choice(p, t, x, a);
}
std::optional<QString> CommandLineDialogs::open_file(QWidget* p, const QString& t, const QString& f, const QString& d) {
  if (unattended) return std::nullopt;
  return inner_->open_file(p, t, f, d);
}
std::optional<QString> CommandLineDialogs::save_file(QWidget* p, const QString& t, const QString& n, const QString& f,
                                                     const QString& d) {
  if (unattended) return std::nullopt;
  return inner_->save_file(p, t, n, f, d);
}

// --- The run ---------------------------------------------------------------------------

CommandLineRun::CommandLineRun(SpreadsheetApp& window, common::CommandLine line,
                               std::shared_ptr<CommandLineDialogs> dialogs)
    : QObject(&window), window_(window), line_(std::move(line)), dialogs_(std::move(dialogs)) {
  watch_timer_ = new QTimer(this);
  watch_timer_->setInterval(100);
  connect(watch_timer_, &QTimer::timeout, this, &CommandLineRun::watch);
}

void CommandLineRun::start_soon() {
  dialogs_->unattended = true;
  QTimer::singleShot(0, this, &CommandLineRun::start);
}

QString CommandLineRun::last_problem(size_t since) const {
  for (size_t i = dialogs_->boxes.size(); i-- > since;) {
    if (dialogs_->boxes[i].problem) return dialogs_->boxes[i].text;
  }
  return {};
}

void CommandLineRun::start() {
  const QString name = QString::fromStdString(*line_.run_profile);
  say(QStringLiteral("프로필 '%1' 실행을 준비합니다.").arg(name));
  // The profile.
  QListWidget* list = window_.profile_card().profile_listbox();
  const auto found = list->findItems(name, Qt::MatchExactly);
  if (found.isEmpty()) {
    finish(common::EXIT_COULD_NOT_START, QStringLiteral("프로필 '%1'을(를) 찾을 수 없습니다.").arg(name));
    return;
  }
  list->setCurrentItem(found.front());
  size_t before = dialogs_->boxes.size();
  window_.load_profile();
  if (const QString problem = last_problem(before); !problem.isEmpty()) {
    finish(common::EXIT_COULD_NOT_START, QStringLiteral("프로필을 불러오지 못했습니다: %1").arg(problem));
    return;
  }
  // The data file in place of the profile's sheet.
  if (line_.data) {
    sheets::TextRows rows;
    try {
      rows = sheets::read_sheet_file(*line_.data);
    } catch (const std::exception& e) {
      finish(common::EXIT_COULD_NOT_START,
             QStringLiteral("데이터 파일 '%1'을(를) 열 수 없습니다: %2").arg(file_name_text(*line_.data), QString::fromUtf8(e.what())));
      return;
    }
    if (line_.data_has_header && !rows.empty()) rows.erase(rows.begin());
    if (rows.empty()) {
      finish(common::EXIT_COULD_NOT_START, QStringLiteral("데이터 파일 '%1'에 입력할 행이 없습니다.").arg(file_name_text(*line_.data)));
      return;
    }
    auto* opener = window_.findChild<FileOpener*>();
    if (opener == nullptr || !opener->put_rows(std::move(rows), file_name_text(*line_.data))) {
      finish(common::EXIT_COULD_NOT_START, QStringLiteral("데이터 파일을 시트에 넣지 못했습니다."));
      return;
    }
  }
  // The run: only where its input would arrive.
  if (!platform::input_desktop_available()) {
    finish(common::EXIT_COULD_NOT_START,
           QStringLiteral("화면이 잠겨 있어 입력이 전달되지 않습니다. 잠금을 푼 상태에서 실행하세요."));
    return;
  }
  before = dialogs_->boxes.size();
  SheetGrid* grid = window_.grid();
  if (line_.from_row > 0) {
    int last = 0;
    const auto& texts = grid->sheet_model()->rows();
    for (int r = static_cast<int>(texts.size()) - 1; r >= 1 && last == 0; --r) {
      for (const auto& cell : texts[static_cast<size_t>(r)]) {
        if (!cell.empty()) {
          last = r;
          break;
        }
      }
    }
    if (line_.from_row > last) {
      finish(common::EXIT_COULD_NOT_START,
             QStringLiteral("--from %1: 시트의 데이터는 %2행까지입니다.").arg(line_.from_row).arg(last));
      return;
    }
    grid->clear_cell_selection();
    grid->create_selection_box(line_.from_row, 0, last + 1, grid->column_count());
    window_.run_launcher().run_selected_rows();
  } else {
    window_.execute_automation();
  }
  if (!window_.automation_running()) {
    const QString problem = last_problem(before);
    finish(common::EXIT_COULD_NOT_START,
           QStringLiteral("실행을 시작하지 못했습니다: %1").arg(problem.isEmpty() ? QStringLiteral("알 수 없는 이유") : problem));
    return;
  }
  run_seen_ = true;
  say(QStringLiteral("실행을 시작했습니다 (3초 후 입력 시작, ESC로 중단)."));
  watch_timer_->start();
}

void CommandLineRun::watch() {
  auto engine = window_.engine();
  // A pause nobody asked for (the target window missing row after row): stopped.
  if (window_.automation_running() && engine && engine->paused() && !stopped_for_pause_) {
    stopped_for_pause_ = true;
    say(QStringLiteral("실행이 스스로 멈췄습니다 (대상 창을 찾지 못함). 실행을 끝냅니다."));
    window_.force_stop_automation();
    return;
  }
  if (window_.automation_running() || window_.run_controller().worker_alive()) return;
  watch_timer_->stop();
  // The outcomes of the run's rows.
  std::vector<common::ReportLine> report;
  bool any_failed = false;
  bool any_unfinished = false;
  bool any_done = false;
  bool only_window_errors = true;  // every failed row failed for want of its window
  if (RunOutcomeMarks* marks = window_.run_marks()) {
    const automation::RunOutcomes& outcomes = marks->outcomes();
    for (int grid_row : outcomes.run_rows()) {
      const automation::RowState state = outcomes.state(grid_row);
      report.push_back({grid_row - 1, outcome_text(state), outcomes.error(grid_row)});
      if (state == automation::RowState::failed) {
        any_failed = true;
        if (outcomes.error(grid_row).rfind("대상 창을 찾을 수 없습니다", 0) != 0) only_window_errors = false;
      } else if (state == automation::RowState::done || state == automation::RowState::skipped) {
        any_done = true;
      } else {
        any_unfinished = true;
      }
    }
  }
  if (line_.report) {
    const std::string text = common::run_report_csv(report);
    std::ofstream out(*line_.report, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) say(QStringLiteral("결과 파일을 쓰지 못했습니다: %1").arg(file_name_text(*line_.report)));
  }
  int code = common::EXIT_ALL_DONE;
  QString message = QStringLiteral("모든 행이 완료되었습니다.");
  if (any_failed && !any_done && only_window_errors) {
    // The target window was never there: nothing could be entered.
    code = common::EXIT_COULD_NOT_START;
    message = QStringLiteral("대상 창을 찾을 수 없어 실행하지 못했습니다.");
  } else if (stopped_for_pause_) {
    code = common::EXIT_SOME_FAILED;
    message = QStringLiteral("대상 창을 찾지 못해 실행을 끝냈습니다.");
  } else if (any_unfinished) {
    code = common::EXIT_STOPPED;
    message = QStringLiteral("사용자가 실행을 멈췄습니다.");
  } else if (any_failed) {
    code = common::EXIT_SOME_FAILED;
    message = QStringLiteral("일부 행이 실패했습니다.");
  }
  finish(code, message);
}

void CommandLineRun::finish(int code, const QString& message) {
  if (finished_) return;
  finished_ = true;
  exit_code_ = code;
  say(QStringLiteral("%1 (종료 코드 %2)").arg(message).arg(code));
  window_.add_debug_message(QStringLiteral("명령줄 실행 끝: %1 (종료 코드 %2)").arg(message).arg(code));
  QTimer::singleShot(0, &window_, [this] { window_.close(); });
}

}  // namespace zendri::ui

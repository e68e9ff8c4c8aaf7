#include "app/ui/run_records_keeper.hpp"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>

#include "app/common/durable_file.hpp"
#include "app/common/run_records.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/startup.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace fs = std::filesystem;

namespace zendri::ui {

namespace {

// How long the end of a run waits for its records to be written, polled.
constexpr int END_POLL_MS = 100;
constexpr int END_POLLS_MAX = 100;  // 10 s

QString qtext(const std::string& text) { return QString::fromStdString(text); }

QString folder_text(const fs::path& folder) {
  const std::u8string name = folder.u8string();
  return QString::fromUtf8(reinterpret_cast<const char*>(name.data()), static_cast<qsizetype>(name.size()));
}

QString short_folder_text(const fs::path& folder) {
  const std::u8string parent = folder.parent_path().filename().u8string();
  const std::u8string name = folder.filename().u8string();
  return QString::fromUtf8(reinterpret_cast<const char*>(parent.data()), static_cast<qsizetype>(parent.size())) +
         QLatin1Char('/') +
         QString::fromUtf8(reinterpret_cast<const char*>(name.data()), static_cast<qsizetype>(name.size()));
}

// The choices in the order of the box; index 0 is "no choice".
const std::optional<common::EvidenceMode> CHOICES[] = {std::nullopt, common::EvidenceMode::off,
                                                       common::EvidenceMode::failed_rows,
                                                       common::EvidenceMode::every_row};

}  // namespace

RunRecordsKeeper::RunRecordsKeeper(std::unique_ptr<RunRecordsHost> host, fs::path data_dir, QObject* parent)
    : QObject(parent), host_(std::move(host)), data_dir_(std::move(data_dir)), root_(common::records_root(data_dir_)) {
  build_card();
  host_->watch_run(this, [this](bool running) { run_changed(running); });
  host_->show_pictures([this](int grid_row) {
    const auto picture = picture_of(grid_row);
    return picture ? folder_text(*picture) : QString();
  });
  end_timer_ = new QTimer(this);
  end_timer_->setInterval(END_POLL_MS);
  connect(end_timer_, &QTimer::timeout, this, &RunRecordsKeeper::poll_end);
  // The runs past their days go once the window shows (a walk through every run
  // folder has no place on the way to it); a run started before then has
  // pruned already.
  after_first_frame(qobject_cast<QWidget*>(parent), this, [this] {
    if (!pruned_) prune({});
  });
}

RunRecordsKeeper::~RunRecordsKeeper() = default;

void RunRecordsKeeper::build_card() {
  auto [card, body] = make_card(nullptr, QStringLiteral("실행 기록"));
  card_ = card;
  card_->setObjectName(QStringLiteral("run_records_card"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* choice_row = new QHBoxLayout();
  choice_row->setSpacing(6);
  auto* label = make_label(body, QStringLiteral("기록 사진"), 9, false, Theme::TEXT_MUTED);
  label->setToolTip(QStringLiteral("행이 끝날 때 대상 창의 사진을 실행 기록 폴더에 남깁니다.\n"
                                   "자동: 행 확인을 쓰는 프로필은 오류 행만, 아니면 남기지 않습니다."));
  choice_row->addWidget(label);
  evidence_ = new QComboBox(body);
  evidence_->setObjectName(QStringLiteral("evidence_pictures"));
  evidence_->setFont(ui_font(9));
  evidence_->addItem(QStringLiteral("자동"));
  for (size_t i = 1; i < std::size(CHOICES); ++i) evidence_->addItem(qtext(std::string(common::evidence_mode_label(*CHOICES[i]))));
  evidence_->setToolTip(label->toolTip());
  // Every change the box shows is the profile's (a wheel turn over it too).
  connect(evidence_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(std::size(CHOICES))) return;
    if (CHOICES[index] == host_->evidence_choice()) return;
    host_->choose_evidence(CHOICES[index]);
    host_->update_status(QStringLiteral("기록 사진: %1").arg(evidence_->itemText(index)));
  });
  choice_row->addWidget(evidence_, 1);
  column->addLayout(choice_row);

  last_ = make_label(body, QStringLiteral("이번 실행 기록이 아직 없습니다."), 8, false, Theme::TEXT_MUTED);
  last_->setObjectName(QStringLiteral("run_records_last"));
  last_->setWordWrap(true);
  column->addWidget(last_);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(6);
  const auto tool_button = [body](const QString& text, const char* name) {
    auto* button = new QPushButton(text, body);
    button->setObjectName(QLatin1String(name));
    button->setProperty(ROLE_PROPERTY, QLatin1String(ROLE_TOOL));
    button->setFont(ui_font(9));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
  };
  open_ = tool_button(QStringLiteral("기록 폴더 열기"), "open_records");
  open_->setToolTip(QStringLiteral("마지막 실행의 보고서(report.csv)와 사진이 있는 폴더를 엽니다."));
  connect(open_, &QPushButton::clicked, this, &RunRecordsKeeper::open_folder);
  delete_ = tool_button(QStringLiteral("기록 삭제"), "delete_records");
  delete_->setToolTip(QStringLiteral("모든 실행의 보고서와 사진을 지웁니다."));
  connect(delete_, &QPushButton::clicked, this, &RunRecordsKeeper::delete_records);
  buttons->addWidget(open_, 1);
  buttons->addWidget(delete_, 1);
  column->addLayout(buttons);
  show_choice();
}

void RunRecordsKeeper::show_choice() {
  const auto choice = host_->evidence_choice();
  for (size_t i = 0; i < std::size(CHOICES); ++i) {
    if (CHOICES[i] == choice && evidence_->currentIndex() != static_cast<int>(i)) {
      const QSignalBlocker quiet(evidence_);
      evidence_->setCurrentIndex(static_cast<int>(i));
    }
  }
}

void RunRecordsKeeper::prune(const fs::path& keep) {
  pruned_ = true;
  const common::AppSettings settings = host_->app_settings();
  const auto budget = static_cast<std::uintmax_t>(settings.records_budget_mb) * 1024u * 1024u;
  const common::PruneResult result =
      common::prune_run_records(root_, std::chrono::system_clock::now(), settings.records_keep_days, budget, keep);
  if (result.removed > 0) {
    host_->add_debug_message(QStringLiteral("오래된 실행 기록 %1개를 지웠습니다 (보관 %2일, 최대 %3MB).")
                                 .arg(result.removed)
                                 .arg(settings.records_keep_days)
                                 .arg(settings.records_budget_mb));
  }
  if (!result.failed.empty()) {
    host_->add_debug_message(QStringLiteral("실행 기록 %1개를 지우지 못했습니다 (사용 중일 수 있습니다): %2")
                                 .arg(result.failed.size())
                                 .arg(qtext(result.failed.front())));
  }
}

void RunRecordsKeeper::run_starting(const std::vector<automation::PlanEntry>& plan, const automation::RowData& rows) {
  host_->set_run_records(nullptr);
  // The rows of this run get their pictures from it; the others keep theirs.
  if (latest_) {
    for (const auto& [grid_row, picture] : latest_->pictures()) earlier_pictures_[grid_row] = picture;
  }
  for (const auto& [grid_row, cells] : rows) earlier_pictures_.erase(grid_row);
  fs::path folder;
  try {
    folder = common::create_run_folder(root_, std::chrono::system_clock::now());
  } catch (const std::exception& e) {
    host_->add_debug_message(
        QStringLiteral("⚠️ 실행 기록 폴더를 만들 수 없어 이번 실행의 보고서와 사진은 남지 않습니다: %1")
            .arg(QString::fromUtf8(e.what())));
    return;
  }
  prune(folder);
  automation::RunRecordsSetup setup;
  setup.folder = folder;
  setup.evidence = common::effective_evidence_mode(host_->evidence_choice(), host_->row_check_on());
  setup.plan = plan;
  setup.rows = rows;
  setup.screen = host_->screen();
  setup.windows = host_->windows();
  setup.ui_queue = host_->ui_queue();
  latest_ = std::make_shared<automation::RunRecords>(std::move(setup));
  summary_.clear();
  host_->set_run_records(latest_);
}

void RunRecordsKeeper::run_changed(bool running) {
  evidence_->setEnabled(!running);
  delete_->setEnabled(!running);
  const bool ended = running_ && !running;
  running_ = running;
  if (!ended || !latest_) return;
  end_polls_ = 0;
  if (latest_->finished()) {
    show_summary();
  } else {
    end_timer_->start();
  }
}

void RunRecordsKeeper::poll_end() {
  if (!latest_ || latest_->finished() || ++end_polls_ >= END_POLLS_MAX) {
    end_timer_->stop();
    show_summary();
  }
}

void RunRecordsKeeper::show_summary() {
  if (!latest_) return;
  const automation::RunRecordsSummary s = latest_->summary();
  QString counts = QStringLiteral("완료 %1행, 실패 %2행").arg(s.done).arg(s.failed);
  if (s.skipped > 0) counts += QStringLiteral(", 건너뜀 %1행").arg(s.skipped);
  if (s.unfinished > 0) counts += QStringLiteral(", 끝나지 않음 %1행").arg(s.unfinished);
  if (s.pictures > 0) counts += QStringLiteral(", 사진 %1장").arg(s.pictures);
  summary_.clear();
  summary_ << QStringLiteral("실행 기록: %1").arg(counts)
           << QStringLiteral("보고서: %1/report.csv ('기록 폴더 열기'로 폴더를 엽니다)").arg(short_folder_text(s.folder));
  if (!s.problem.empty()) {
    summary_ << QStringLiteral("⚠️ 일부 기록을 쓰지 못했습니다: %1").arg(qtext(s.problem));
  }
  host_->put_summary({summary_.begin(), summary_.end()});
  last_->setText(QStringLiteral("마지막 실행 (%1): %2").arg(qtext(s.folder.filename().string()), counts));
  emit summary_shown();
}

void RunRecordsKeeper::open_folder() {
  fs::path folder = latest_ ? latest_->folder() : root_;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) folder = root_;
  if (!fs::is_directory(folder, ec)) {
    host_->update_status(QStringLiteral("아직 실행 기록이 없습니다."));
    return;
  }
  if (!host_->open_url(QUrl::fromLocalFile(folder_text(folder)))) {
    host_->update_status(QStringLiteral("기록 폴더를 열 수 없습니다: %1").arg(folder_text(folder)));
  }
}

void RunRecordsKeeper::delete_records() {
  if (running_) return;
  const std::vector<common::RunFolder> runs = common::list_run_folders(root_);
  if (runs.empty()) {
    host_->dialogs().show_info(host_->dialog_parent(), QStringLiteral("기록 삭제"),
                               QStringLiteral("지울 실행 기록이 없습니다."));
    return;
  }
  std::uintmax_t bytes = 0;
  for (const auto& run : runs) bytes += run.bytes;
  const QString size = bytes < 1024u * 1024u
                           ? QStringLiteral("%1KB").arg((bytes + 1023u) / 1024u)
                           : QStringLiteral("%1MB").arg(QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1));
  const QString question = QStringLiteral("실행 기록 %1개(보고서와 사진, %2)를 모두 지울까요?\n지운 기록은 되돌릴 수 없습니다.")
                               .arg(runs.size())
                               .arg(size);
  if (!host_->dialogs().ask_yes_no_to_delete(host_->dialog_parent(), QStringLiteral("기록 삭제"), question)) return;
  const common::PruneResult result = common::delete_run_records(root_);
  latest_.reset();
  earlier_pictures_.clear();
  summary_.clear();
  last_->setText(QStringLiteral("실행 기록을 지웠습니다."));
  if (result.failed.empty()) {
    host_->update_status(QStringLiteral("실행 기록 %1개를 지웠습니다.").arg(result.removed));
  } else {
    host_->dialogs().show_warning(host_->dialog_parent(), QStringLiteral("기록 삭제"),
                                  QStringLiteral("실행 기록 %1개를 지우지 못했습니다 (다른 프로그램이 쓰는 중일 수 있습니다): %2")
                                      .arg(result.failed.size())
                                      .arg(qtext(result.failed.front())));
  }
  host_->add_debug_message(QStringLiteral("실행 기록 %1개를 지웠습니다.").arg(result.removed));
}

std::optional<fs::path> RunRecordsKeeper::picture_of(int grid_row) const {
  std::optional<fs::path> picture = latest_ ? latest_->picture_of(grid_row) : std::nullopt;
  if (!picture) {
    if (const auto it = earlier_pictures_.find(grid_row); it != earlier_pictures_.end()) picture = it->second;
  }
  std::error_code ec;
  if (!picture || !fs::is_regular_file(*picture, ec)) return std::nullopt;
  return picture;
}

}  // namespace zendri::ui

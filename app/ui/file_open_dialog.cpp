#include "app/ui/file_open_dialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

#include "app/ui/grid/sheet_model.hpp"
#include "app/ui/path_text.hpp"

namespace zendri::ui {

namespace {

constexpr int kPreviewRows = 20;
constexpr int kPreviewColumns = 30;

QString from_utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The read itself, on the worker. `encoding` and `sheet` are ignored on the first
// read, which takes what the file's content says.
void run_read(const std::shared_ptr<OpenReadJob>& job, std::filesystem::path path,
              std::unique_ptr<sheets::SheetFile> file, std::optional<sheets::TextEncoding> encoding, size_t sheet) {
  std::string error;
  sheets::TextRows rows;
  std::size_t cost = 0;
  bool cancelled = false;
  const sheets::ReadProgress progress = [&job](double f) {
    job->progress.store(f);
    return !job->cancel.load();
  };
  try {
    if (!file) file = sheets::SheetFile::open(path);
    rows = encoding ? file->read(*encoding, sheet, progress) : file->read(progress);
    cost = texts_cost(rows);
  } catch (const sheets::ReadCancelled&) {
    cancelled = true;
  } catch (const sheets::SheetFileError& e) {
    error = e.what();
  } catch (const std::bad_alloc&) {
    error = "파일이 너무 커서 메모리에 올릴 수 없습니다.";
  } catch (const std::exception& e) {
    error = std::string("파일을 읽는 중 오류가 발생했습니다: ") + e.what();
  }
  {
    const std::lock_guard<std::mutex> lock(job->mutex);
    job->file = std::move(file);
    job->rows = std::move(rows);
    job->rows_cost = cost;
    job->error = std::move(error);
    job->cancelled = cancelled || job->cancel.load();
  }
  job->done.store(true);
}

}  // namespace

OpenFileDialog::OpenFileDialog(QWidget* parent, std::filesystem::path path)
    : QDialog(parent), path_(std::move(path)) {
  setObjectName(QStringLiteral("open_file_dialog"));
  setWindowTitle(QStringLiteral("파일 열기"));
  setModal(true);
  resize(760, 520);

  auto* column = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  file_label_ = new QLabel(path_text(path_.filename()), this);
  file_label_->setToolTip(path_text(path_));
  form->addRow(QStringLiteral("파일:"), file_label_);
  encoding_label_ = new QLabel(QStringLiteral("인코딩:"), this);
  encoding_box_ = new QComboBox(this);
  encoding_box_->setObjectName(QStringLiteral("open_encoding"));
  for (sheets::TextEncoding e : sheets::all_text_encodings()) {
    const std::string_view name = sheets::encoding_name(e);
    encoding_box_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), static_cast<int>(e));
  }
  form->addRow(encoding_label_, encoding_box_);
  sheet_label_ = new QLabel(QStringLiteral("시트:"), this);
  sheet_box_ = new QComboBox(this);
  sheet_box_->setObjectName(QStringLiteral("open_sheet"));
  form->addRow(sheet_label_, sheet_box_);
  header_box_ = new QCheckBox(QStringLiteral("첫 행은 제목"), this);
  header_box_->setObjectName(QStringLiteral("open_header_row"));
  header_box_->setToolTip(QStringLiteral("파일의 첫 행을 제목으로 보고 시트에 넣지 않습니다."));
  form->addRow(QString(), header_box_);
  column->addLayout(form);

  preview_ = new QTableWidget(this);
  preview_->setObjectName(QStringLiteral("open_preview"));
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  preview_->setSelectionMode(QAbstractItemView::NoSelection);
  preview_->verticalHeader()->setDefaultSectionSize(24);
  column->addWidget(preview_, 1);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("open_status"));
  status_->setWordWrap(true);
  column->addWidget(status_);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  column->addWidget(progress_);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  open_button_ = new QPushButton(QStringLiteral("열기"), this);
  open_button_->setObjectName(QStringLiteral("open_accept"));
  open_button_->setDefault(true);
  cancel_button_ = new QPushButton(QStringLiteral("취소"), this);
  cancel_button_->setObjectName(QStringLiteral("open_cancel"));
  buttons->addWidget(open_button_);
  buttons->addWidget(cancel_button_);
  column->addLayout(buttons);

  connect(open_button_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_button_, &QPushButton::clicked, this, &OpenFileDialog::reject);
  connect(encoding_box_, &QComboBox::currentIndexChanged, this, [this](int) { choice_changed(); });
  connect(sheet_box_, &QComboBox::currentIndexChanged, this, [this](int) { choice_changed(); });
  connect(header_box_, &QCheckBox::toggled, this, [this](bool) { show_rows(); });

  encoding_label_->hide();
  encoding_box_->hide();
  sheet_label_->hide();
  sheet_box_->hide();
  poll_timer_ = new QTimer(this);
  poll_timer_->setInterval(30);
  connect(poll_timer_, &QTimer::timeout, this, &OpenFileDialog::poll);
  start_read();
}

OpenFileDialog::~OpenFileDialog() {
  if (job_) job_->cancel.store(true);
}

void OpenFileDialog::start_read() {
  if (job_) job_->cancel.store(true);  // the read before is dropped
  auto job = std::make_shared<OpenReadJob>();
  job_ = job;
  std::optional<sheets::TextEncoding> encoding;
  size_t sheet = 0;
  if (!first_read_) {
    encoding = static_cast<sheets::TextEncoding>(encoding_box_->currentData().toInt());
    sheet = static_cast<size_t>(std::max(0, sheet_box_->currentIndex()));
  }
  open_button_->setEnabled(false);
  encoding_box_->setEnabled(false);
  sheet_box_->setEnabled(false);
  progress_->setValue(0);
  progress_->show();
  status_->setText(QStringLiteral("읽는 중..."));
  std::thread(run_read, job, path_, std::move(file_), encoding, sheet).detach();
  poll_timer_->start();
}

void OpenFileDialog::poll() {
  if (!job_) {
    poll_timer_->stop();
    return;
  }
  progress_->setValue(static_cast<int>(job_->progress.load() * 1000));
  if (!job_->done.load()) return;
  poll_timer_->stop();
  std::shared_ptr<OpenReadJob> job = std::move(job_);
  job_.reset();
  std::string error;
  bool cancelled = false;
  {
    const std::lock_guard<std::mutex> lock(job->mutex);
    file_ = std::move(job->file);
    rows_ = std::move(job->rows);
    rows_cost_ = job->rows_cost;
    error = std::move(job->error);
    cancelled = job->cancelled;
  }
  progress_->hide();
  if (cancelled) {
    emit read_finished();
    return;
  }
  if (!error.empty()) {
    rows_.clear();
    if (first_read_ || !file_) {
      failure_ = from_utf8(error);
      emit read_finished();
      QDialog::reject();
      return;
    }
    status_->setText(from_utf8(error));
    preview_->clear();
    preview_->setRowCount(0);
    preview_->setColumnCount(0);
    encoding_box_->setEnabled(true);
    sheet_box_->setEnabled(true);
    emit read_finished();
    return;
  }
  if (first_read_) {
    first_read_ = false;
    const QSignalBlocker block_encoding(encoding_box_);
    const QSignalBlocker block_sheet(sheet_box_);
    if (file_->is_xlsx()) {
      for (const auto& info : file_->sheets()) {
        sheet_box_->addItem(from_utf8(info.name) + (info.hidden ? QStringLiteral(" (숨김)") : QString()));
      }
      sheet_box_->setCurrentIndex(static_cast<int>(file_->default_sheet()));
      sheet_label_->setVisible(file_->sheets().size() > 1);
      sheet_box_->setVisible(file_->sheets().size() > 1);
    } else {
      encoding_box_->setCurrentIndex(encoding_box_->findData(static_cast<int>(file_->detected_encoding())));
      encoding_label_->show();
      encoding_box_->show();
    }
    // A title row guessed from the content: checked, the user sees it in the
    // preview's column titles and can take the tick away.
    const QSignalBlocker block_header(header_box_);
    header_box_->setChecked(sheets::looks_like_title_row(rows_));
  }
  if (file_ && !file_->is_xlsx()) {
    shown_encoding_ = static_cast<sheets::TextEncoding>(encoding_box_->currentData().toInt());
  }
  encoding_box_->setEnabled(true);
  sheet_box_->setEnabled(true);
  open_button_->setEnabled(true);
  show_rows();
  emit read_finished();
}

void OpenFileDialog::show_rows() {
  if (job_) return;
  const bool header = header_box_->isChecked();
  const size_t first = header && !rows_.empty() ? 1 : 0;
  size_t width = 0;
  for (const auto& row : rows_) width = std::max(width, row.size());
  const int columns = static_cast<int>(std::min<size_t>(width, kPreviewColumns));
  const int shown = static_cast<int>(std::min<size_t>(rows_.size() - std::min(first, rows_.size()), kPreviewRows));
  preview_->clear();
  preview_->setColumnCount(columns);
  preview_->setRowCount(shown);
  QStringList labels;
  for (int c = 0; c < columns; ++c) {
    QString label;
    for (int n = c + 1; n > 0; n = (n - 1) / 26) label.prepend(QChar('A' + (n - 1) % 26));
    if (header && !rows_.empty() && static_cast<size_t>(c) < rows_[0].size() && !rows_[0][static_cast<size_t>(c)].empty()) {
      label = from_utf8(rows_[0][static_cast<size_t>(c)]);
    }
    labels << label;
  }
  preview_->setHorizontalHeaderLabels(labels);
  for (int r = 0; r < shown; ++r) {
    const auto& row = rows_[first + static_cast<size_t>(r)];
    for (int c = 0; c < columns && static_cast<size_t>(c) < row.size(); ++c) {
      // One line of each cell; the whole text in the tooltip.
      const QString text = from_utf8(row[static_cast<size_t>(c)]);
      auto* item = new QTableWidgetItem(QString(text).replace(QLatin1Char('\n'), QStringLiteral(" ↵ ")));
      item->setToolTip(text);
      preview_->setItem(r, c, item);
    }
  }
  preview_->resizeColumnsToContents();
  for (int c = 0; c < columns; ++c) preview_->setColumnWidth(c, std::min(preview_->columnWidth(c), 220));
  const size_t data_rows = rows_.size() - std::min(first, rows_.size());
  QString text = QStringLiteral("%1행 × %2열").arg(QLocale(QLocale::English).toString(static_cast<qlonglong>(data_rows)))
                     .arg(width);
  if (shown_encoding_ && file_ && !file_->is_xlsx()) {
    const std::string_view name = sheets::encoding_name(*shown_encoding_);
    text += QStringLiteral(" · %1(으)로 읽음").arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (file_->detected_encoding() == *shown_encoding_) text += QStringLiteral(" (자동 인식)");
    text += file_->delimiter() == '\t' ? QStringLiteral(" · 탭으로 구분")
            : file_->delimiter() == ';' ? QStringLiteral(" · 세미콜론으로 구분")
                                        : QStringLiteral(" · 쉼표로 구분");
  }
  if (data_rows > static_cast<size_t>(shown)) text += QStringLiteral(" · 처음 %1행 미리 보기").arg(shown);
  text += QStringLiteral("\n열면 시트의 데이터 행이 이 내용으로 바뀝니다 (Ctrl+Z로 되돌릴 수 있습니다).");
  status_->setText(text);
  open_button_->setEnabled(data_rows > 0);
  if (data_rows == 0) status_->setText(QStringLiteral("파일에 열 데이터가 없습니다."));
}

void OpenFileDialog::choice_changed() {
  if (first_read_) return;
  start_read();
}

sheets::TextRows OpenFileDialog::take_rows() {
  sheets::TextRows rows = std::move(rows_);
  rows_.clear();
  if (header_box_->isChecked() && !rows.empty()) rows.erase(rows.begin());
  return rows;
}

void OpenFileDialog::reject() {
  if (job_) {
    job_->cancel.store(true);
    job_.reset();
    poll_timer_->stop();
  }
  QDialog::reject();
}

}  // namespace zendri::ui

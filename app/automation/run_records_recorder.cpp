#include "app/automation/run_records_recorder.hpp"

#include <cstdio>

#include "app/automation/evidence.hpp"
#include "app/common/pixel_image.hpp"

namespace fs = std::filesystem;

namespace zendri::automation {

namespace {

std::string picture_name(int display_row) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "row%05d.png", display_row);
  return buf;
}

std::string u8_name(const fs::path& path) {
  const std::u8string name = path.filename().u8string();
  return std::string(name.begin(), name.end());
}

const std::vector<std::string>* cells_of(const RowData& rows, int grid_row) {
  for (const auto& [row, cells] : rows) {
    if (row == grid_row) return &cells;
  }
  return nullptr;
}

}  // namespace

RunRecords::RunRecords(RunRecordsSetup setup) : setup_(std::move(setup)) {
  summary_.folder = setup_.folder;
  found_windows_.resize(setup_.plan.size(), 0);
  jobs_.push_back(Job{run_report_head(), {}, std::nullopt, 0, false});
  writer_ = std::thread([this] { writer_loop(); });
}

RunRecords::~RunRecords() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
}

common::WallTime RunRecords::now() const {
  return setup_.wall_clock ? setup_.wall_clock() : std::chrono::system_clock::now();
}

void RunRecords::row_outcome(const RowOutcome& outcome) {
  const int row = outcome.grid_row;
  switch (outcome.state) {
    case RowState::running:
      flush_pending(true);  // the row before it has settled (the engine says so first)
      started_.emplace(row, now());
      return;
    case RowState::done:
      flush_pending(true);
      pending_ = Pending{row, now()};  // written once the screen shows what it did
      return;
    case RowState::failed: {
      // A row reported done whose input turned out to have gone astray fails
      // instead: one line, the failure.
      if (pending_ && pending_->grid_row == row) pending_.reset();
      flush_pending(true);
      finish_row(row, RowState::failed, now(), outcome.error, setup_.evidence != common::EvidenceMode::off);
      return;
    }
    case RowState::skipped:
    case RowState::interrupted:
    case RowState::not_reached:
      // A stop leaves no time for a picture: the input is released first.
      flush_pending(outcome.state == RowState::skipped);
      finish_row(row, outcome.state, now(), {}, false);
      return;
    case RowState::none:
    case RowState::waiting: return;
  }
}

void RunRecords::row_settled(int grid_row) {
  if (pending_ && pending_->grid_row == grid_row) flush_pending(true);
}

void RunRecords::run_ended() {
  flush_pending(false);
  // The run's rows that never began, in their order.
  for (const auto& [grid_row, cells] : setup_.rows) {
    if (ended_rows_.count(grid_row) == 0) finish_row(grid_row, RowState::not_reached, now(), {}, false);
  }
  Job end;
  end.end = true;
  enqueue(std::move(end));
}

void RunRecords::flush_pending(bool picture) {
  if (!pending_) return;
  const Pending p = *pending_;
  pending_.reset();
  finish_row(p.grid_row, RowState::done, p.ended, {}, picture && setup_.evidence == common::EvidenceMode::every_row);
}

void RunRecords::finish_row(int grid_row, RowState state, common::WallTime ended, const std::string& error,
                            bool picture) {
  if (!ended_rows_.insert(grid_row).second) return;
  Job job;
  job.grid_row = grid_row;
  job.row.row = grid_row - 1;
  job.row.state = state;
  if (const auto it = started_.find(grid_row); it != started_.end()) job.row.started = it->second;
  if (state != RowState::not_reached || job.row.started) job.row.ended = ended;
  if (!error.empty()) {
    const std::vector<std::string>* cells = cells_of(setup_.rows, grid_row);
    job.row.error = cells != nullptr ? without_cell_values(error, *cells) : error;
  }
  if (picture) job.picture = grab();
  enqueue(std::move(job));
}

std::optional<common::PixelImage> RunRecords::grab() {
  if (setup_.screen == nullptr) return std::nullopt;
  {
    std::lock_guard lock(mutex_);
    if (disk_full_ || queued_pictures_ >= MAX_PENDING_PICTURES) return std::nullopt;
  }
  const auto t0 = std::chrono::steady_clock::now();
  std::optional<common::PixelImage> image;
  try {
    if (const auto rect = evidence_rect(setup_.windows, setup_.plan, &found_windows_)) {
      image = setup_.screen->grab(rect->x, rect->y, rect->width, rect->height);
    }
  } catch (...) {
    image.reset();  // no picture; the row and the run go on
  }
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::lock_guard lock(mutex_);
  worker_seconds_ += spent;
  if (image && !image->empty()) ++grabs_;
  return image && !image->empty() ? image : std::nullopt;
}

void RunRecords::enqueue(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (job.picture) ++queued_pictures_;
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void RunRecords::write(const fs::path& file, std::string_view data, bool append) {
  if (setup_.write) {
    setup_.write(file, data, append);
    return;
  }
  if (!append) {
    common::write_file(file, data, false);
    return;
  }
  if (!report_.is_open()) report_.open(file);
  report_.append(data);
}

void RunRecords::note_problem(const std::exception& e, const std::error_code& code) {
  const bool full = common::is_disk_full(code);
  std::string message;
  {
    std::lock_guard lock(mutex_);
    if (full) disk_full_ = true;
    if (!summary_.problem.empty()) return;  // said once
    summary_.problem = full ? "디스크 공간이 부족합니다" : std::string(e.what());
    message = full ? "⚠️ 디스크 공간이 부족해 실행 기록(보고서, 사진)을 더 쓰지 못합니다. 실행은 계속됩니다 (기록 폴더: " +
                         u8_name(setup_.folder) + ")"
                   : "⚠️ 실행 기록을 쓰지 못했습니다: " + summary_.problem + " - 실행은 계속됩니다";
  }
  if (setup_.ui_queue != nullptr) setup_.ui_queue->put("debug", message);
}

void RunRecords::writer_loop() {
  const fs::path report = setup_.folder / common::RUN_REPORT_FILE_NAME;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
      if (jobs_.empty()) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (job.end) {
      std::lock_guard lock(mutex_);
      finished_ = true;
      changed_.notify_all();
      continue;
    }
    std::string picture;
    if (job.picture) {
      bool full;
      {
        std::lock_guard lock(mutex_);
        full = disk_full_;
      }
      if (!full) {
        const std::string name = picture_name(job.row.row);
        try {
          write(setup_.folder / name, common::encode_png(*job.picture), false);
          picture = name;
        } catch (const fs::filesystem_error& e) {
          note_problem(e, e.code());
        } catch (const std::exception& e) {
          note_problem(e, {});
        }
      }
      job.picture.reset();
      std::lock_guard lock(mutex_);
      --queued_pictures_;
      if (!picture.empty()) {
        ++summary_.pictures;
        pictures_[job.grid_row] = setup_.folder / picture;
      }
    }
    std::string line = job.line;
    if (job.grid_row != 0) {
      job.row.picture = picture;
      line = run_report_line(job.row);
    }
    try {
      write(report, line, true);
    } catch (const fs::filesystem_error& e) {
      note_problem(e, e.code());
    } catch (const std::exception& e) {
      note_problem(e, {});
    }
    if (job.grid_row != 0) {
      std::lock_guard lock(mutex_);
      switch (job.row.state) {
        case RowState::done: ++summary_.done; break;
        case RowState::failed: ++summary_.failed; break;
        case RowState::skipped: ++summary_.skipped; break;
        default: ++summary_.unfinished; break;
      }
    }
  }
  report_.close();
}

bool RunRecords::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool RunRecords::wait_finished(std::chrono::milliseconds bound) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, bound, [this] { return finished_; });
}

RunRecordsSummary RunRecords::summary() const {
  std::lock_guard lock(mutex_);
  return summary_;
}

std::optional<fs::path> RunRecords::picture_of(int grid_row) const {
  std::lock_guard lock(mutex_);
  const auto it = pictures_.find(grid_row);
  if (it == pictures_.end()) return std::nullopt;
  return it->second;
}

std::map<int, fs::path> RunRecords::pictures() const {
  std::lock_guard lock(mutex_);
  return pictures_;
}

double RunRecords::worker_seconds() const {
  std::lock_guard lock(mutex_);
  return worker_seconds_;
}

int RunRecords::grabs() const {
  std::lock_guard lock(mutex_);
  return grabs_;
}

}  // namespace zendri::automation

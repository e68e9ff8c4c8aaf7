#include "app/editor/undo_history.hpp"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zendri::editor {

void MacroStep::redo() {
  for (auto& step : steps_) step->redo();
}

void MacroStep::undo() {
  for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) (*it)->undo();
}

std::size_t MacroStep::cost() const {
  std::size_t total = sizeof(*this) + steps_.capacity() * sizeof(steps_[0]);
  for (const auto& step : steps_) total += step->cost();
  return total;
}

namespace {

// Clears a flag when it goes out of scope, also on an exception.
class Busy {
 public:
  explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  bool& flag_;
};

// Dropped steps free their memory into the allocator's free lists; past this much
// the free pages go back to the system (glibc keeps them otherwise).
constexpr std::size_t GIVE_BACK_BYTES = std::size_t{4} << 20;

void give_back_memory(std::size_t freed) {
#if defined(__GLIBC__)
  if (freed >= GIVE_BACK_BYTES) malloc_trim(0);
#else
  (void)freed;  // other allocators return what they can on their own
#endif
}

}  // namespace

void UndoHistory::run_before_step() {
  if (!before_step_ || busy_ || in_before_step_ || !open_.empty()) return;
  Busy running(in_before_step_);
  before_step_();
}

void UndoHistory::push(std::unique_ptr<UndoStep> step) {
  if (!step || step->changes_nothing()) return;
  run_before_step();
  step->redo();
  push_done(std::move(step));
}

void UndoHistory::push_done(std::unique_ptr<UndoStep> step) {
  if (!step || step->changes_nothing()) return;
  if (!open_.empty()) {
    open_.back()->add(std::move(step));
    return;
  }
  keep(std::move(step));
}

void UndoHistory::begin_macro(std::string label) {
  run_before_step();
  open_.push_back(std::make_unique<MacroStep>(std::move(label)));
}

void UndoHistory::end_macro() {
  if (open_.empty()) return;
  std::unique_ptr<MacroStep> macro = std::move(open_.back());
  open_.pop_back();
  if (macro->empty()) return;
  if (!open_.empty()) {
    open_.back()->add(std::move(macro));
    return;
  }
  keep(std::move(macro));
}

void UndoHistory::abort_macro() {
  if (open_.empty()) return;
  std::unique_ptr<MacroStep> macro = std::move(open_.back());
  open_.pop_back();
  Busy busy(busy_);
  macro->undo();
}

void UndoHistory::keep(std::unique_ptr<UndoStep> step) {
  // What could be redone is gone once something new is done.
  std::size_t freed = 0;
  while (steps_.size() > index_) {
    bytes_ -= costs_.back();
    freed += costs_.back();
    costs_.pop_back();
    steps_.pop_back();
  }
  give_back_memory(freed);
  const std::string label = step->label();
  const std::size_t cost = step->cost();
  steps_.push_back(std::move(step));
  costs_.push_back(cost);
  bytes_ += cost;
  index_ = steps_.size();
  trim();
  notify(Event::pushed, label);
}

void UndoHistory::trim() {
  std::size_t drop = 0;
  std::size_t bytes = bytes_;
  while (steps_.size() - drop > 1 && (steps_.size() - drop > max_steps_ || bytes > budget_)) {
    bytes -= costs_[drop];
    ++drop;
  }
  if (drop == 0) return;
  steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(drop));
  costs_.erase(costs_.begin(), costs_.begin() + static_cast<std::ptrdiff_t>(drop));
  give_back_memory(bytes_ - bytes);
  bytes_ = bytes;
  index_ = index_ > drop ? index_ - drop : 0;
  notify(Event::trimmed, {});
}

bool UndoHistory::undo() {
  if (!can_undo()) return false;
  UndoStep& step = *steps_[index_ - 1];
  notify(Event::before_undo, step.label());
  {
    Busy busy(busy_);
    step.undo();
  }
  --index_;
  notify(Event::undone, step.label());
  return true;
}

bool UndoHistory::redo() {
  if (!can_redo()) return false;
  UndoStep& step = *steps_[index_];
  notify(Event::before_redo, step.label());
  {
    Busy busy(busy_);
    step.redo();
  }
  ++index_;
  notify(Event::redone, step.label());
  return true;
}

std::string UndoHistory::undo_label() const { return index_ > 0 ? steps_[index_ - 1]->label() : std::string(); }

std::string UndoHistory::redo_label() const {
  return index_ < steps_.size() ? steps_[index_]->label() : std::string();
}

void UndoHistory::clear() {
  steps_.clear();
  costs_.clear();
  open_.clear();
  index_ = 0;
  give_back_memory(bytes_);
  bytes_ = 0;
  notify(Event::cleared, {});
}

void UndoHistory::set_limits(std::size_t max_steps, std::size_t budget_bytes) {
  max_steps_ = max_steps > 0 ? max_steps : 1;
  budget_ = budget_bytes;
  trim();
}

void UndoHistory::notify(Event event, const std::string& label) const {
  if (listener_) listener_(event, label);
}

}  // namespace zendri::editor

// The one undo history of the window: every edit of the sheet's texts, its shape,
// the column settings, sizes, alignments, the start action, "시트 초기화" and a
// profile load is one step in it.
//
// A step knows how to go both ways (redo, undo) on whatever it changes; nothing is
// undone by putting back a copy of everything. Several steps can be grouped into
// one (a macro): undo runs them backwards, redo forwards.
//
// The history keeps at most `max_steps` steps and about `budget_bytes` of what the
// steps hold; each step says what it holds (cost()), measured once when it enters
// the history. When either limit is passed, the oldest steps go first; the newest
// step always stays, however big. Memory freed by dropping big steps is given back
// to the system.
//
// A step that changes nothing is not kept. Before a step or an outermost macro
// enters the history, a hook (set_before_step) may record what the window holds
// but has not committed yet, so that it becomes a step of its own first.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zendri::editor {

class UndoStep {
 public:
  explicit UndoStep(std::string label = {}) : label_(std::move(label)) {}
  virtual ~UndoStep() = default;
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;

  virtual void redo() = 0;
  virtual void undo() = 0;
  // Bytes this step keeps alive (its own size included).
  virtual std::size_t cost() const { return sizeof(*this); }
  // True for a step that would change nothing: the history does not keep it.
  virtual bool changes_nothing() const { return false; }

  const std::string& label() const { return label_; }
  void set_label(std::string label) { label_ = std::move(label); }

 private:
  std::string label_;
};

// Steps run as one: redo in order, undo in reverse.
class MacroStep : public UndoStep {
 public:
  explicit MacroStep(std::string label) : UndoStep(std::move(label)) {}
  void redo() override;
  void undo() override;
  std::size_t cost() const override;
  void add(std::unique_ptr<UndoStep> step) { steps_.push_back(std::move(step)); }
  bool empty() const { return steps_.empty(); }
  std::size_t size() const { return steps_.size(); }

 private:
  std::vector<std::unique_ptr<UndoStep>> steps_;
};

class UndoHistory {
 public:
  static constexpr std::size_t DEFAULT_MAX_STEPS = 1000;
  static constexpr std::size_t DEFAULT_BUDGET_BYTES = std::size_t{192} << 20;  // 192 MiB

  // What happened, for the one listener (the window shows the result).
  enum class Event { pushed, before_undo, undone, before_redo, redone, cleared, trimmed };
  using Listener = std::function<void(Event, const std::string& label)>;

  UndoHistory() = default;
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  // Runs the step's redo() and keeps it (inside the open macro, if any). Steps
  // that can be undone from here on are dropped.
  void push(std::unique_ptr<UndoStep> step);
  // Keeps a step whose change has already been made (redo() is not run now).
  void push_done(std::unique_ptr<UndoStep> step);

  // Steps pushed between begin_macro and end_macro form one step (macros nest;
  // the outermost label counts). An empty macro leaves nothing behind.
  void begin_macro(std::string label);
  void end_macro();
  // Ends the open macro by undoing what it did and dropping it.
  void abort_macro();
  bool in_macro() const { return !open_.empty(); }

  bool can_undo() const { return index_ > 0 && open_.empty() && !busy_; }
  bool can_redo() const { return index_ < steps_.size() && open_.empty() && !busy_; }
  // Each returns false when there was nothing to do.
  bool undo();
  bool redo();
  std::string undo_label() const;
  std::string redo_label() const;
  // Set while a step runs its undo or redo from here.
  bool busy() const { return busy_; }

  std::size_t count() const { return steps_.size(); }
  std::size_t index() const { return index_; }  // steps that can be undone
  const UndoStep* step(std::size_t i) const { return i < steps_.size() ? steps_[i].get() : nullptr; }
  std::size_t bytes() const { return bytes_; }

  void clear();
  void set_limits(std::size_t max_steps, std::size_t budget_bytes);
  std::size_t max_steps() const { return max_steps_; }
  std::size_t budget_bytes() const { return budget_; }

  void set_listener(Listener listener) { listener_ = std::move(listener); }
  // Runs before push() runs a step and before begin_macro() opens an outermost
  // macro (not during undo or redo, nor while the hook itself runs): whatever it
  // pushes is a step of its own, before the one that comes.
  void set_before_step(std::function<void()> hook) { before_step_ = std::move(hook); }

 private:
  void keep(std::unique_ptr<UndoStep> step);
  void trim();
  void notify(Event event, const std::string& label) const;
  void run_before_step();

  std::vector<std::unique_ptr<UndoStep>> steps_;
  std::vector<std::size_t> costs_;
  std::size_t index_ = 0;
  std::size_t bytes_ = 0;
  std::vector<std::unique_ptr<MacroStep>> open_;
  std::size_t max_steps_ = DEFAULT_MAX_STEPS;
  std::size_t budget_ = DEFAULT_BUDGET_BYTES;
  bool busy_ = false;
  bool in_before_step_ = false;
  Listener listener_;
  std::function<void()> before_step_;
};

}  // namespace zendri::editor

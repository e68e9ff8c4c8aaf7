// The undo history on its own (steps over a plain vector of numbers), and the
// document's steps against a plain reference model of the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/editor/document_steps.hpp"
#include "app/editor/undo_history.hpp"

using namespace zendri::editor;
using zendri::profiles::ColumnConfig;

namespace {

// Appends a number to a list; undo takes it off again. `weight` is its cost.
class AppendStep : public UndoStep {
 public:
  AppendStep(std::vector<int>& list, int value, std::size_t weight = 1)
      : UndoStep("append " + std::to_string(value)), list_(list), value_(value), weight_(weight) {}
  void redo() override { list_.push_back(value_); }
  void undo() override {
    ASSERT_FALSE(list_.empty());
    ASSERT_EQ(list_.back(), value_);
    list_.pop_back();
  }
  std::size_t cost() const override { return weight_; }

 private:
  std::vector<int>& list_;
  int value_;
  std::size_t weight_;
};

TEST(UndoHistory, UndoRedoAndANewStepDropsTheRedoSide) {
  std::vector<int> list;
  UndoHistory history;
  std::vector<std::string> events;
  history.set_listener([&](UndoHistory::Event e, const std::string& label) {
    if (e == UndoHistory::Event::undone) events.push_back("undone " + label);
    if (e == UndoHistory::Event::redone) events.push_back("redone " + label);
  });
  for (int i = 1; i <= 3; ++i) history.push(std::make_unique<AppendStep>(list, i));
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(history.undo());
  EXPECT_TRUE(history.undo());
  EXPECT_EQ(list, (std::vector<int>{1}));
  EXPECT_EQ(history.redo_label(), "append 2");
  EXPECT_TRUE(history.redo());
  EXPECT_EQ(list, (std::vector<int>{1, 2}));
  history.push(std::make_unique<AppendStep>(list, 9));
  EXPECT_FALSE(history.redo());
  EXPECT_EQ(history.count(), 3u);
  while (history.undo()) {
  }
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(history.undo());
  EXPECT_EQ(events.front(), "undone append 3");
  EXPECT_EQ(events[2], "redone append 2");
}

TEST(UndoHistory, MacrosNestIntoOneStepAndAnAbortedMacroLeavesNothing) {
  std::vector<int> list;
  UndoHistory history;
  history.begin_macro("outer");
  history.push(std::make_unique<AppendStep>(list, 1));
  history.begin_macro("inner");
  history.push(std::make_unique<AppendStep>(list, 2));
  history.end_macro();
  history.push_done(std::make_unique<AppendStep>(list, 3));
  list.push_back(3);  // push_done: the change was made by the caller
  EXPECT_FALSE(history.can_undo());  // not while a macro is open
  history.end_macro();
  EXPECT_EQ(history.count(), 1u);
  EXPECT_EQ(history.undo_label(), "outer");
  history.undo();
  EXPECT_TRUE(list.empty());
  history.redo();
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));

  history.begin_macro("failed");
  history.push(std::make_unique<AppendStep>(list, 4));
  history.abort_macro();
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(history.count(), 1u);
  history.begin_macro("empty");
  history.end_macro();
  EXPECT_EQ(history.count(), 1u);
}

// What the hook records comes first, as a step of its own, before a pushed step or
// an outermost macro; not during undo or redo. A step that changes nothing is not kept.
TEST(UndoHistory, APendingChangeComesFirstAndAStepThatChangesNothingIsNone) {
  std::vector<int> list;
  UndoHistory history;
  int pending = 0;  // a value typed and not yet committed
  int hook_runs = 0;
  history.set_before_step([&] {
    ++hook_runs;
    if (pending != 0) history.push(std::make_unique<AppendStep>(list, std::exchange(pending, 0)));
  });
  pending = 7;
  history.push(std::make_unique<AppendStep>(list, 1));
  EXPECT_EQ(list, (std::vector<int>{7, 1}));
  EXPECT_EQ(history.count(), 2u);
  pending = 8;
  history.begin_macro("move");
  history.push(std::make_unique<AppendStep>(list, 2));
  history.push(std::make_unique<AppendStep>(list, 3));
  history.end_macro();
  EXPECT_EQ(list, (std::vector<int>{7, 1, 8, 2, 3}));
  EXPECT_EQ(history.count(), 4u);
  ASSERT_TRUE(history.undo());  // the macro only
  EXPECT_EQ(list, (std::vector<int>{7, 1, 8}));
  const int runs = hook_runs;
  ASSERT_TRUE(history.redo());
  EXPECT_EQ(hook_runs, runs);

  struct Nothing : UndoStep {
    void redo() override { ADD_FAILURE() << "a step that changes nothing was run"; }
    void undo() override { ADD_FAILURE() << "a step that changes nothing was undone"; }
    bool changes_nothing() const override { return true; }
  };
  history.push(std::make_unique<Nothing>());
  history.push_done(std::make_unique<Nothing>());
  history.begin_macro("nothing");
  history.push(std::make_unique<Nothing>());
  history.end_macro();
  EXPECT_EQ(history.count(), 4u);
  EXPECT_EQ(history.undo_label(), "move");
}

TEST(UndoHistory, TheOldestStepsGoWhenTheBudgetOrTheCountIsPassed) {
  std::vector<int> list;
  UndoHistory history;
  history.set_limits(100, 1000);
  for (int i = 0; i < 5; ++i) history.push(std::make_unique<AppendStep>(list, i, 300));
  // 3 * 300 fit in 1000; the two oldest went.
  EXPECT_EQ(history.count(), 3u);
  EXPECT_EQ(history.bytes(), 900u);
  while (history.undo()) {
  }
  EXPECT_EQ(list, (std::vector<int>{0, 1}));
  while (history.redo()) {
  }
  // A step bigger than the whole budget stays alone: the newest is never dropped.
  history.push(std::make_unique<AppendStep>(list, 7, 5000));
  EXPECT_EQ(history.count(), 1u);
  EXPECT_EQ(history.undo_label(), "append 7");
  history.set_limits(2, 1u << 20);
  for (int i = 10; i < 14; ++i) history.push(std::make_unique<AppendStep>(list, i));
  EXPECT_EQ(history.count(), 2u);
  EXPECT_EQ(history.undo_label(), "append 13");
}

// ---------------------------------------------------------------------------
// The document's steps against a plain model

// What a document shows, kept in plain containers and changed by plain code.
struct Model {
  std::vector<ColumnConfig> records{static_cast<size_t>(INITIAL_COLUMNS)};
  std::vector<int> widths = std::vector<int>(static_cast<size_t>(INITIAL_COLUMNS), DEFAULT_COLUMN_WIDTH);
  std::vector<int> heights = std::vector<int>(static_cast<size_t>(INITIAL_ROWS), DEFAULT_ROW_HEIGHT);
  // Alignments as grid positions -> value, with the renumbering done cell by cell.
  std::map<CellKey, std::string> cells;
  std::map<int, std::string> rows;
  std::map<int, std::string> columns;
  std::string start_coordinate;
  std::string start_event;

  DocumentContent content() const {
    DocumentContent c;
    c.max_rows = static_cast<int>(heights.size());
    c.max_cols = static_cast<int>(records.size());
    c.records = records;
    c.widths = widths;
    c.heights = heights;
    c.alignments.cell_alignments = cells;
    c.alignments.row_alignments = rows;
    c.alignments.column_alignments = columns;
    c.start_coordinate = start_coordinate;
    c.start_event = start_event;
    return c;
  }

  // new_index(i) for every kept index; removed ones map to -1.
  template <typename F>
  void renumber_rows(F new_index) {
    std::map<int, std::string> r;
    for (auto& [k, v] : rows)
      if (new_index(k) >= 0) r[new_index(k)] = v;
    rows = r;
    std::map<CellKey, std::string> c;
    for (auto& [k, v] : cells)
      if (new_index(k.first) >= 0) c[{new_index(k.first), k.second}] = v;
    cells = c;
  }
  template <typename F>
  void renumber_columns(F new_index) {
    std::map<int, std::string> r;
    for (auto& [k, v] : columns)
      if (new_index(k) >= 0) r[new_index(k)] = v;
    columns = r;
    std::map<CellKey, std::string> c;
    for (auto& [k, v] : cells)
      if (new_index(k.second) >= 0) c[{k.first, new_index(k.second)}] = v;
    cells = c;
  }
};

const char* const ALIGN[] = {"left", "center", "right"};
const char* const EVENTS[] = {"", "클릭", "(셀)복사/붙여넣기", "엔터", "Shift 누르기"};

struct RandomEdits {
  std::mt19937 rng;
  EditorDocument doc;
  UndoHistory history;
  std::vector<Model> states{Model{}};  // the model after each step
  size_t at = 0;

  explicit RandomEdits(unsigned seed) : rng(seed) {}
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  Model& next() {
    states.resize(at + 1);
    states.push_back(states[at]);
    ++at;
    return states[at];
  }

  void step() {
    const Model& now = states[at];
    const int cols = static_cast<int>(now.records.size());
    const int rows = static_cast<int>(now.heights.size());
    switch (pick(0, 13)) {
      case 0:
      case 1: {  // one column setting
        const int c = pick(1, cols);
        RecordsCapture capture(doc, {c});
        ColumnConfig config = doc.column(c);
        config.event = EVENTS[pick(0, 4)];
        config.delay = pick(0, 40) / 2.0;
        config.mode = pick(0, 1) ? "input" : "coord";
        doc.put_record(c, config);
        if (auto s = capture.finish(doc, "설정")) {
          history.push_done(std::move(s));
          next().records[static_cast<size_t>(c - 1)] = config;
        }
        break;
      }
      case 2: {  // every event cleared ("이벤트 초기화")
        RecordsCapture capture(doc);
        doc.clear_coordinates_and_events();
        if (auto s = capture.finish(doc, "이벤트 초기화")) {
          history.push_done(std::move(s));
          for (ColumnConfig& r : next().records) r.event.clear(), r.coordinates.clear();
        }
        break;
      }
      case 3: {  // a drag over selected columns or rows
        const bool by_columns = pick(0, 1) == 1;
        std::vector<int> sizes = by_columns ? doc.column_width_list() : doc.row_height_list();
        const int value = pick(20, 300);
        const int first = pick(0, static_cast<int>(sizes.size()) - 1);
        const int last = std::min(static_cast<int>(sizes.size()) - 1, first + pick(0, 3));
        for (int i = first; i <= last; ++i) sizes[static_cast<size_t>(i)] = value;
        if (auto s = sizes_step_to(doc, "크기", by_columns, sizes)) {
          history.push(std::move(s));
          (by_columns ? next().widths : next().heights) = sizes;
        }
        break;
      }
      case 4: {  // an alignment of a few cells, a row or a column
        const auto kind = static_cast<AlignmentChange::Kind>(pick(0, 2));
        const std::string value = ALIGN[pick(0, 2)];
        std::vector<AlignmentChange> changes;
        const int r = pick(0, rows - 1);
        const int c = pick(0, cols - 1);
        changes.push_back({kind, {kind == AlignmentChange::Kind::column ? c : r, c}, std::nullopt, value});
        auto s = std::make_unique<AlignmentsStep>(doc, "정렬", std::move(changes));
        if (s->empty()) break;
        history.push(std::move(s));
        Model& m = next();
        if (kind == AlignmentChange::Kind::cell) m.cells[{r, c}] = value;
        if (kind == AlignmentChange::Kind::row) m.rows[r] = value;
        if (kind == AlignmentChange::Kind::column) m.columns[c] = value;
        break;
      }
      case 5: {  // start action
        auto s = std::make_unique<StartActionStep>(doc, "시작", std::to_string(pick(0, 9)) + ",5", EVENTS[pick(0, 4)]);
        if (!s->changes_anything()) break;
        history.push(std::move(s));
        Model& m = next();
        m.start_coordinate = doc.start_coordinate();
        m.start_event = doc.start_event();
        break;
      }
      case 6: {  // columns inserted
        const int p = pick(1, cols + 1);
        const int n = pick(1, 3);
        history.push(std::make_unique<InsertSpanStep>(doc, "열 추가", true, p, n));
        Model& m = next();
        m.records.insert(m.records.begin() + (p - 1), static_cast<size_t>(n), ColumnConfig{});
        m.widths.insert(m.widths.begin() + (p - 1), static_cast<size_t>(n), DEFAULT_COLUMN_WIDTH);
        m.renumber_columns([&](int i) { return i >= p - 1 ? i + n : i; });
        break;
      }
      case 7: {  // columns deleted
        if (cols < 2) break;
        const int p = pick(1, cols);
        const int n = std::min(pick(1, 3), cols - p + 1);
        if (cols - n < 1) break;
        history.push(std::make_unique<DeleteColumnsStep>(doc, "열 삭제", p, n));
        Model& m = next();
        m.records.erase(m.records.begin() + (p - 1), m.records.begin() + (p - 1 + n));
        m.widths.erase(m.widths.begin() + (p - 1), m.widths.begin() + (p - 1 + n));
        m.renumber_columns([&](int i) { return i < p - 1 ? i : i < p - 1 + n ? -1 : i - n; });
        break;
      }
      case 8: {  // rows inserted
        const int p = pick(2, rows + 1);
        const int n = pick(1, 4);
        history.push(std::make_unique<InsertSpanStep>(doc, "행 추가", false, p, n));
        Model& m = next();
        m.heights.insert(m.heights.begin() + (p - 1), static_cast<size_t>(n), DEFAULT_ROW_HEIGHT);
        m.renumber_rows([&](int i) { return i >= p - 1 ? i + n : i; });
        break;
      }
      case 9: {  // a scattered set of rows deleted
        if (rows < 3) break;
        std::vector<int> numbers;
        for (int k = pick(1, 6); k > 0; --k) numbers.push_back(pick(2, rows));
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        history.push(std::make_unique<DeleteRowsStep>(doc, "행 삭제", numbers));
        Model& m = next();
        for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) m.heights.erase(m.heights.begin() + (*it - 1));
        m.renumber_rows([&](int i) {
          if (std::binary_search(numbers.begin(), numbers.end(), i + 1)) return -1;
          return i - static_cast<int>(std::lower_bound(numbers.begin(), numbers.end(), i + 1) - numbers.begin());
        });
        break;
      }
      case 10: {  // a block of columns or rows dragged elsewhere
        const bool by_columns = pick(0, 1) == 1;
        const int size = by_columns ? cols : rows;
        std::vector<int> order(static_cast<size_t>(size));
        std::iota(order.begin(), order.end(), 0);
        const int first = pick(0, size - 1);
        const int count = std::min(size - first, pick(1, 3));
        std::vector<int> block(order.begin() + first, order.begin() + first + count);
        order.erase(order.begin() + first, order.begin() + first + count);
        const int target = pick(0, static_cast<int>(order.size()));
        order.insert(order.begin() + target, block.begin(), block.end());
        history.push(std::make_unique<MoveStep>(doc, "이동", by_columns, order));
        Model& m = next();
        std::vector<int> where(order.size());
        for (size_t i = 0; i < order.size(); ++i) where[static_cast<size_t>(order[i])] = static_cast<int>(i);
        if (by_columns) {
          const auto records = m.records;
          const auto widths = m.widths;
          for (size_t i = 0; i < order.size(); ++i) {
            m.records[i] = records[static_cast<size_t>(order[i])];
            m.widths[i] = widths[static_cast<size_t>(order[i])];
          }
          m.renumber_columns([&](int i) { return i < size ? where[static_cast<size_t>(i)] : i; });
        } else {
          const auto heights = m.heights;
          for (size_t i = 0; i < order.size(); ++i) m.heights[i] = heights[static_cast<size_t>(order[i])];
          m.renumber_rows([&](int i) { return i < size ? where[static_cast<size_t>(i)] : i; });
        }
        break;
      }
      case 11: {  // rows appended
        const int n = pick(1, 5);
        history.push(std::make_unique<AppendRowsStep>(doc, "행 추가", n));
        Model& m = next();
        m.heights.insert(m.heights.end(), static_cast<size_t>(n), DEFAULT_ROW_HEIGHT);
        break;
      }
      case 12: {  // a load: everything replaced by another document
        EditorDocument other(pick(2, 30), pick(1, 12));
        other.put_record(1, ColumnConfig{"3,4", "클릭", 2.5, false, true, 3, "coord"});
        other.set_column_width(1, pick(30, 200));
        other.set_row_height(2, pick(10, 90));
        other.set_cell_alignment(1, 0, "right");
        other.set_start_coordinate("7,7");
        history.push(std::make_unique<SwapStateStep>(doc, "불러오기", other.snapshot()));
        Model& m = next();
        const DocumentContent c = content_of(other);
        m.records = c.records;
        m.widths = c.widths;
        m.heights = c.heights;
        m.cells = c.alignments.cell_alignments;
        m.rows = c.alignments.row_alignments;
        m.columns = c.alignments.column_alignments;
        m.start_coordinate = c.start_coordinate;
        m.start_event = c.start_event;
        break;
      }
      case 13: {  // undo or redo
        if (pick(0, 2) > 0) {
          if (history.undo()) --at;
        } else if (history.redo()) {
          ++at;
        }
        break;
      }
    }
  }
};

TEST(DocumentSteps, RandomEditsUndoAndRedoMatchAPlainModel) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    RandomEdits run(seed);
    for (int i = 0; i < 80; ++i) {
      run.step();
      ASSERT_EQ(run.history.index(), run.at) << "seed " << seed << " step " << i;
      ASSERT_TRUE(content_of(run.doc) == run.states[run.at].content()) << "seed " << seed << " step " << i;
    }
    // Everything undone gives the first state; everything redone the last.
    const size_t redo_end = run.history.count();
    while (run.history.undo()) {
    }
    ASSERT_TRUE(content_of(run.doc) == run.states.front().content()) << "seed " << seed;
    while (run.history.redo()) {
    }
    ASSERT_TRUE(content_of(run.doc) == run.states[redo_end].content()) << "seed " << seed;
  }
}

TEST(DocumentSteps, UndoingADeletionKeepsWhatWasChangedAfterIt) {
  // The fault users met: settings made after a shape step were lost when an older
  // step was undone. Here the undo of a deletion must put the deleted column back
  // and leave a later setting of another column as it was until that is undone.
  EditorDocument doc;
  UndoHistory history;
  doc.put_record(3, ColumnConfig{"10,20", "클릭", 1.0, false, false, 1, "coord"});
  history.push(std::make_unique<DeleteColumnsStep>(doc, "열 삭제", 3, 1));
  RecordsCapture capture(doc, {1});
  ColumnConfig a = doc.column(1);
  a.event = "엔터";
  a.delay = 4.0;
  doc.put_record(1, a);
  history.push_done(capture.finish(doc, "A열 설정"));
  EXPECT_EQ(doc.max_cols(), 9);
  history.undo();
  EXPECT_EQ(doc.column(1).delay, 1.0);
  history.undo();
  EXPECT_EQ(doc.max_cols(), 10);
  EXPECT_EQ(doc.column(3).event, "클릭");
  history.redo();
  history.redo();
  EXPECT_EQ(doc.column(1).event, "엔터");
  EXPECT_EQ(doc.column(1).delay, 4.0);
  EXPECT_EQ(doc.max_cols(), 9);
}

}  // namespace

#include "app/ui/ui_queue_drain.hpp"

namespace zendri::ui {

namespace {

bool is_box(const std::string& kind) { return kind == "showinfo" || kind == "showerror" || kind == "showwarning"; }

}  // namespace

bool UiQueueDrain::take_all(UiDrainHost& host) {
  bool took = false;
  std::vector<RunLogLine> lines;
  while (auto message = queue_.try_get()) {
    took = true;
    if (message->kind == "debug") {
      if (const auto* text = std::get_if<std::string>(&message->payload)) {
        lines.push_back({QString::fromStdString(*text), message->at});
      }
    } else if (is_box(message->kind)) {
      boxes_.push_back(std::move(*message));
    } else {
      host.apply_ui_message(*message);
    }
  }
  if (!lines.empty()) host.add_run_log_lines(lines);
  return took;
}

void UiQueueDrain::drain(UiDrainHost& host) {
  take_all(host);
  // Each box opens over a window that shows everything before it; messages that
  // came while it was open are applied before the next one.
  while (!boxes_.empty() && !host.run_going_on()) {
    const automation::UiMessage box = std::move(boxes_.front());
    boxes_.pop_front();
    if (const auto* titled = std::get_if<automation::TitledText>(&box.payload)) {
      host.show_box(box.kind, QString::fromStdString(titled->title), QString::fromStdString(titled->text));
    }
    take_all(host);
  }
}

}  // namespace zendri::ui

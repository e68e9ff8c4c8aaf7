// Message boxes and file dialogs of the windows, behind one small interface so that
// tests can answer them.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <QString>
#include <vector>

#include "app/ui/integer_dialog.hpp"

class QWidget;

namespace zendri::ui {

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Modal message boxes; they return when the user has closed them.
  virtual void show_info(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void show_error(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void show_warning(QWidget* parent, const QString& title, const QString& text) = 0;
  // A yes/no question; true for yes.
  virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
  // The yes/no question before something is deleted or replaced: Enter (and
  // Escape) answer "아니요", only a click or Alt+key on "예" answers yes.
  virtual bool ask_yes_no_to_delete(QWidget* parent, const QString& title, const QString& text) = 0;
  // A question with its own answers, one button each; the first is the default and
  // the last cancels. The index of the answer chosen; the last one when the box
  // is closed otherwise.
  virtual int ask_choice(QWidget* parent, const QString& title, const QString& text,
                         const std::vector<QString>& answers) = 0;
  // File choosers; nullopt when the user cancels. `filter` uses Qt's filter syntax,
  // e.g. "JSON 파일 (*.json);;모든 파일 (*)"; the choosers show each filter's name
  // without its patterns, and the save chooser adds the first filter's extension
  // to a name typed without one. Both open in `folder`.
  virtual std::optional<QString> open_file(QWidget* parent, const QString& title, const QString& filter,
                                           const QString& folder) = 0;
  virtual std::optional<QString> save_file(QWidget* parent, const QString& title,
                                           const QString& suggested_name, const QString& filter,
                                           const QString& folder) = 0;
  // The integer input dialog; nullopt when cancelled.
  virtual std::optional<int> ask_integer(QWidget* parent, const IntegerRequest& request) {
    return IntegerDialog::ask(parent, request);
  }
};

// The real thing: QMessageBox and QFileDialog.
class QtDialogs final : public Dialogs {
 public:
  void show_info(QWidget* parent, const QString& title, const QString& text) override;
  void show_error(QWidget* parent, const QString& title, const QString& text) override;
  void show_warning(QWidget* parent, const QString& title, const QString& text) override;
  bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
  bool ask_yes_no_to_delete(QWidget* parent, const QString& title, const QString& text) override;
  int ask_choice(QWidget* parent, const QString& title, const QString& text,
                 const std::vector<QString>& answers) override;
  std::optional<QString> open_file(QWidget* parent, const QString& title, const QString& filter,
                                   const QString& folder) override;
  std::optional<QString> save_file(QWidget* parent, const QString& title, const QString& suggested_name,
                                   const QString& filter, const QString& folder) override;
};

// For tests: records every box and question and answers from queues. A question
// with no queued answer gets "no" / cancel.
class ScriptedDialogs final : public Dialogs {
 public:
  enum class Kind { Info, Error, Warning, YesNo, OpenFile, SaveFile, Integer, Choice };
  struct Shown {
    Kind kind;
    QString title;
    QString text;  // the file filter for the file choosers
    QString suggested_name = {};  // the save chooser's proposed file name
    bool enter_answers_yes = true;  // a question's default button: "예", or "아니요"
    QString folder = {};  // the folder a file chooser opens in
  };

  std::vector<Shown> shown;
  std::deque<bool> yes_no_answers;
  // Answers of the choice questions (indices); none queued is the last answer.
  // The answers offered are kept in `choices`.
  std::deque<int> choice_answers;
  std::vector<QString> choices;
  // Answers of the file choosers; an empty text is a cancel.
  std::deque<QString> file_answers;
  // Answers of the integer dialog; nullopt (or none queued) is a cancel. The text
  // recorded is the dialog's prompt line.
  std::deque<std::optional<int>> integer_answers;
  // Called while a box or question is "open", before it returns; lets a test look
  // at the window or feed the queue at that moment.
  std::function<void(const Shown&)> while_open;

  void show_info(QWidget*, const QString& title, const QString& text) override {
    record(Kind::Info, title, text);
  }
  void show_error(QWidget*, const QString& title, const QString& text) override {
    record(Kind::Error, title, text);
  }
  void show_warning(QWidget*, const QString& title, const QString& text) override {
    record(Kind::Warning, title, text);
  }
  bool ask_yes_no(QWidget*, const QString& title, const QString& text) override {
    record(Kind::YesNo, title, text);
    return next_yes_no();
  }
  bool ask_yes_no_to_delete(QWidget*, const QString& title, const QString& text) override {
    shown.push_back({Kind::YesNo, title, text, {}, false});
    if (while_open) while_open(shown.back());
    return next_yes_no();
  }
  int ask_choice(QWidget*, const QString& title, const QString& text, const std::vector<QString>& answers) override {
    choices = answers;
    record(Kind::Choice, title, text);
    const int last = static_cast<int>(answers.size()) - 1;
    if (choice_answers.empty()) return last;
    const int answer = choice_answers.front();
    choice_answers.pop_front();
    return answer >= 0 && answer <= last ? answer : last;
  }
  std::optional<QString> open_file(QWidget*, const QString& title, const QString& filter,
                                   const QString& folder) override {
    record(Kind::OpenFile, title, filter, {}, folder);
    return next_file();
  }
  std::optional<QString> save_file(QWidget*, const QString& title, const QString& suggested_name,
                                   const QString& filter, const QString& folder) override {
    record(Kind::SaveFile, title, filter, suggested_name, folder);
    return next_file();
  }
  std::optional<int> ask_integer(QWidget*, const IntegerRequest& request) override {
    record(Kind::Integer, request.title,
           QStringLiteral("%1  (%2~%3)").arg(request.prompt).arg(request.minimum).arg(request.maximum));
    if (integer_answers.empty()) return std::nullopt;
    const std::optional<int> answer = integer_answers.front();
    integer_answers.pop_front();
    return answer;
  }

 private:
  bool next_yes_no() {
    if (yes_no_answers.empty()) return false;
    const bool answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
  }
  void record(Kind kind, const QString& title, const QString& text, const QString& suggested_name = {},
              const QString& folder = {}) {
    shown.push_back({kind, title, text, suggested_name, true, folder});
    if (while_open) while_open(shown.back());
  }
  std::optional<QString> next_file() {
    if (file_answers.empty()) return std::nullopt;
    const QString answer = file_answers.front();
    file_answers.pop_front();
    if (answer.isEmpty()) return std::nullopt;
    return std::make_optional(answer);
  }
};

}  // namespace zendri::ui

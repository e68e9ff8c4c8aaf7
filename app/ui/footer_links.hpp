// The footer's links: "설정" (the program's settings dialog), "카카오톡 문의" (the
// contact address in the browser) and "오픈소스 라이선스" (the bundled licence
// text). The component talks to a small host, never to the window.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>

#include "app/common/app_settings.hpp"

class QLabel;
class QUrl;
class QWidget;

namespace zendri::ui {

class Dialogs;

class FooterLinksHost {
 public:
  virtual ~FooterLinksHost() = default;
  virtual void update_status(const QString& text) = 0;
  virtual bool run_active() const = 0;
  virtual const common::AppSettings& app_settings() const = 0;
  // The settings the dialog saved, applied to every part at once.
  virtual void apply_app_settings(const common::AppSettings& settings) = 0;
  // Where the dialog saves them.
  virtual std::filesystem::path settings_file() const = 0;
};

class FooterLinks : public QObject {
 public:
  // `window` parents the dialogs; `support_chat_url` may be empty (no address).
  FooterLinks(QWidget* window, FooterLinksHost& host, Dialogs& dialogs, std::function<bool(const QUrl&)> open_url,
              QString support_chat_url);

  // The "설정" link, opening the settings dialog.
  QLabel* make_settings_link(QWidget* parent);
  // The settings dialog; refused while a run goes on.
  void open_settings();
  // The contact address in the browser; only an http(s) address is handed over.
  void open_support_chat();
  void open_license_document();

 private:
  QWidget* window_;
  FooterLinksHost& host_;
  Dialogs& dialogs_;
  std::function<bool(const QUrl&)> open_url_;
  QString support_chat_url_;
};

}  // namespace zendri::ui

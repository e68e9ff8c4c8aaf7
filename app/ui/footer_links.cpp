#include "app/ui/footer_links.hpp"

#include <QLabel>
#include <QUrl>
#include <QWidget>

#include "app/automation/app_keys.hpp"
#include "app/common/log_values.hpp"
#include "app/ui/dialogs.hpp"
#include "app/ui/document_viewer.hpp"
#include "app/ui/settings_dialog.hpp"
#include "app/ui/theme.hpp"
#include "app/ui/widgets.hpp"

namespace zendri::ui {

FooterLinks::FooterLinks(QWidget* window, FooterLinksHost& host, Dialogs& dialogs,
                         std::function<bool(const QUrl&)> open_url, QString support_chat_url)
    : QObject(window),
      window_(window),
      host_(host),
      dialogs_(dialogs),
      open_url_(std::move(open_url)),
      support_chat_url_(std::move(support_chat_url)) {}

QLabel* FooterLinks::make_settings_link(QWidget* parent) {
  auto* link = new LinkLabel(parent, QStringLiteral("설정"), 8, Theme::ACCENT);
  link->setObjectName(QStringLiteral("settings"));
  link->setToolTip(QStringLiteral("위치 잡기 키, 일시정지 키, 로그 기록, 실행 기록 보관을 정합니다."));
  connect(link, &LinkLabel::clicked, this, &FooterLinks::open_settings);
  return link;
}

void FooterLinks::open_settings() {
  if (host_.run_active()) {
    host_.update_status(QStringLiteral("실행 중에는 설정을 바꿀 수 없습니다."));
    return;
  }
  const std::filesystem::path file = host_.settings_file();
  SettingsDialog dialog(
      window_, host_.app_settings(), dialogs_,
      [file](const common::AppSettings& s) { common::save_app_settings(file, s); },
      [this](const common::AppSettings& s) {
        host_.apply_app_settings(s);
        common::set_log_values_in_full(s.log_values_in_full);  // from the next line on
        host_.update_status(QStringLiteral("설정 저장됨: 위치 잡기 키 %1, 일시정지 키 %2")
                                .arg(QString::fromStdString(automation::key_name(automation::capture_key_of(s))),
                                     QString::fromStdString(automation::key_name(automation::pause_key_of(s)))));
      });
  dialog.exec();
}

void FooterLinks::open_support_chat() {
  // The address is a build setting; without one nothing is opened.
  if (support_chat_url_.isEmpty()) {
    host_.update_status(QStringLiteral("문의 주소가 설정되지 않았습니다."));
    return;
  }
  const QUrl url(support_chat_url_, QUrl::StrictMode);
  // Only a web address is ever handed to the browser.
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
    host_.update_status(QStringLiteral("문의 주소가 올바른 웹 주소가 아닙니다: %1").arg(support_chat_url_));
    return;
  }
  open_url_(url);
}

void FooterLinks::open_license_document() {
  _open_bundled_document(window_, QStringLiteral("THIRD_PARTY_LICENSES.md"), QStringLiteral("오픈소스 라이선스"),
                         dialogs_);
}

}  // namespace zendri::ui

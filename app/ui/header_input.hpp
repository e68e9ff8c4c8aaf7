// Key and mouse handling of the configuration header's widgets and the start
// coordinate entry, as one event filter. Each watched widget carries its column
// number and its part as properties.
#pragma once

#include <QObject>

namespace zendri::ui {

class ConfigHeader;
class HeaderInputHost;

inline constexpr const char* HEADER_COLUMN_PROPERTY = "zendriColumn";
inline constexpr const char* HEADER_PART_PROPERTY = "zendriPart";
inline constexpr const char* HEADER_LOOK_PROPERTY = "zendriLook";
// "on" or "off": the look of a header toggle.
inline constexpr const char* HEADER_TOGGLE_PROPERTY = "zendriToggle";

class HeaderInput : public QObject {
  Q_OBJECT

 public:
  HeaderInput(HeaderInputHost& host, ConfigHeader& header, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HeaderInputHost& host_;
  ConfigHeader& header_;
};

}  // namespace zendri::ui

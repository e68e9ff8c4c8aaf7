// Key and mouse handling of the configuration header's widgets and the start
// coordinate entry, as one event filter. Each watched widget carries its column
// number and its part as properties.
#pragma once

#include <QObject>

namespace zendri::ui {

class SpreadsheetApp;

inline constexpr const char* HEADER_COLUMN_PROPERTY = "zendriColumn";
inline constexpr const char* HEADER_PART_PROPERTY = "zendriPart";
inline constexpr const char* HEADER_LOOK_PROPERTY = "zendriLook";
// "on" or "off": the look of a header toggle.
inline constexpr const char* HEADER_TOGGLE_PROPERTY = "zendriToggle";

class HeaderInput : public QObject {
  Q_OBJECT

 public:
  explicit HeaderInput(SpreadsheetApp* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SpreadsheetApp* window_;
};

}  // namespace zendri::ui

// Lets a window settle between measurements: deferred deletions run, then every
// pending event.
#pragma once

#include <QApplication>
#include <QEvent>

namespace zendri::bench {

inline void settle() {
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

}  // namespace zendri::bench

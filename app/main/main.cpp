#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
#if !defined(_WIN32)
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0') &&
      (qpa == nullptr || *qpa == '\0')) {
    std::fprintf(stderr, "Zendri needs a desktop session: no DISPLAY is set.\n");
    return 1;
  }
#endif
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Zendri");
  window.resize(1400, 850);
  window.show();
  return app.exec();
}

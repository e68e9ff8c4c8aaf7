#include "app/platform/x11/x11_press_watch.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <thread>

#include "app/platform/x11/x11_display.hpp"

namespace zendri::platform {

namespace {

constexpr unsigned BUTTONS = 4;  // 1 left, 2 middle, 3 right

class PressWatch {
 public:
  PressWatch() {
    // The thread connections set Xlib up for threads first (x11_input.cpp).
    if (x11_thread_display() == nullptr) return;
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    int event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error) ||
        XIQueryVersion(display_, &major, &minor) != Success || (major == 2 && minor < 1)) {
      // Before 2.1 raw events reach the root only while no client grabs the device.
      XCloseDisplay(display_);
      display_ = nullptr;
      return;
    }
    unsigned char mask_bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, sizeof mask_bits, mask_bits};
    XISetMask(mask_bits, XI_RawKeyPress);
    XISetMask(mask_bits, XI_RawButtonPress);
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    XSync(display_, False);  // selected before anyone reads a count
    if (pipe(wake_) != 0) {
      XCloseDisplay(display_);
      display_ = nullptr;
      return;
    }
    available_ = true;
    thread_ = std::thread([this] { run(); });
  }

  ~PressWatch() {
    if (!available_) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
      // The process ends from the watch itself (Xlib ends it when the server goes away).
      thread_.detach();
      return;
    }
    const char byte = 0;
    (void)!write(wake_[1], &byte, 1);
    thread_.join();
    close(wake_[0]);
    close(wake_[1]);
    XCloseDisplay(display_);
  }

  bool available() const { return available_; }
  uint32_t key(unsigned code) const { return code < keys_.size() ? keys_[code].load(std::memory_order_acquire) : 0; }
  uint32_t button(unsigned b) const { return b < buttons_.size() ? buttons_[b].load(std::memory_order_acquire) : 0; }

 private:
  void run() {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type != GenericEvent || e.xcookie.extension != opcode_ || !XGetEventData(display_, &e.xcookie)) continue;
        const auto* raw = static_cast<const XIRawEvent*>(e.xcookie.data);
        const auto detail = static_cast<unsigned>(raw->detail);
        if (e.xcookie.evtype == XI_RawKeyPress && detail < keys_.size()) {
          keys_[detail].fetch_add(1, std::memory_order_acq_rel);
        } else if (e.xcookie.evtype == XI_RawButtonPress && detail < buttons_.size()) {
          buttons_[detail].fetch_add(1, std::memory_order_acq_rel);
        }
        XFreeEventData(display_, &e.xcookie);
      }
      fds[0].revents = fds[1].revents = 0;
      if (poll(fds, 2, 1000) < 0) continue;
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) return;  // the server went away
    }
  }

  Display* display_ = nullptr;
  int opcode_ = 0;
  int wake_[2] = {-1, -1};
  bool available_ = false;
  std::array<std::atomic<uint32_t>, 256> keys_{};
  std::array<std::atomic<uint32_t>, BUTTONS> buttons_{};
  std::thread thread_;
};

PressWatch& watch() {
  static PressWatch instance;
  return instance;
}

}  // namespace

PressCounts x11_key_presses(unsigned keycode) {
  PressWatch& w = watch();
  return {w.available(), w.key(keycode)};
}

PressCounts x11_button_presses(unsigned button) {
  PressWatch& w = watch();
  return {w.available(), w.button(button)};
}

}  // namespace zendri::platform

// The run's clipboard on X11: a window of our own, on its own connection and
// thread, owns the CLIPBOARD selection and serves every request for it itself
// (TARGETS, TIMESTAMP, the text targets, INCR for long texts, as ICCCM has it),
// so that it knows who read the text and when. Who asked is told by the X-Resource
// extension: the client that made the requestor's window, and its process where
// the server knows it (local clients).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/platform/clipboard.hpp"
#include "app/platform/clipboard_bracket.hpp"
#include "app/platform/x11/x11_client.hpp"
#include "app/platform/x11/x11_display.hpp"

namespace zendri::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto COMMAND_BOUND = std::chrono::milliseconds(1000);
constexpr auto FETCH_BOUND = std::chrono::milliseconds(800);
// A transfer in parts whose requestor stopped taking them is dropped after this.
constexpr auto TRANSFER_BOUND = std::chrono::seconds(10);

// Text as Latin-1 (the STRING target), when every character has a Latin-1 form.
std::optional<std::string> latin1_of(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      out.push_back(static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// A process's file at /proc/PID/NAME, at most `limit` bytes; empty when unreadable.
std::string proc_file(long pid, const char* name, size_t limit = 64 * 1024) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string out;
  char buf[4096];
  ssize_t n = 0;
  while (out.size() < limit && (n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fd);
  return out;
}

// The Wine session a process belongs to: its prefix (WINEPREFIX, "" for the
// default one) when the process is run by Wine's loader, else nothing.
std::optional<std::string> wine_session_of(long pid) {
  if (pid <= 0) return std::nullopt;
  char exe[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = readlink(link.c_str(), exe, sizeof exe - 1);
  if (n <= 0) return std::nullopt;
  exe[n] = '\0';
  const char* slash = std::strrchr(exe, '/');
  const std::string name = slash != nullptr ? slash + 1 : exe;
  if (name.rfind("wine", 0) != 0 || name.rfind("wineserver", 0) == 0) return std::nullopt;
  const std::string env = proc_file(pid, "environ");
  if (env.empty()) return std::nullopt;  // not ours to read: cannot tell
  for (size_t i = 0; i < env.size();) {
    const size_t end = std::min(env.find('\0', i), env.size());
    if (env.compare(i, 11, "WINEPREFIX=") == 0) return env.substr(i + 11, end - i - 11);
    i = end + 1;
  }
  return std::string();
}

// Wine bridges the X clipboard for its programs in a process of its own (the
// desktop's explorer.exe): when a Windows program pastes, that process asks us
// for the text on its behalf. A read by a Wine process of the same prefix as the
// target's stands for the target's own.
bool same_wine_session(long requestor_pid, long target_pid) {
  if (requestor_pid <= 0 || target_pid <= 0) return false;
  const std::optional<std::string> target = wine_session_of(target_pid);
  if (!target) return false;
  const std::optional<std::string> requestor = wine_session_of(requestor_pid);
  return requestor && *requestor == *target;
}

class X11RunClipboard final : public Clipboard {
 public:
  X11RunClipboard() {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
      wake_[0] = wake_[1] = -1;
      return;
    }
    thread_ = std::thread([this] { loop(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return started_; });
  }

  ~X11RunClipboard() override {
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        quit_ = true;
      }
      wake();
      thread_.join();
    }
    if (wake_[0] >= 0) close(wake_[0]);
    if (wake_[1] >= 0) close(wake_[1]);
  }

  bool usable() const { return window_ != 0; }

  std::optional<std::string> set_text(std::string_view text) override {
    std::unique_lock lock(mutex_);
    if (!usable()) return std::string("클립보드를 쓸 X 디스플레이가 없습니다.");
    if (bracket_.take_keep()) {
      // What the clipboard held before the run, asked for once.
      const uint64_t ticket = ++fetch_asked_;
      wake();
      changed_.wait_for(lock, COMMAND_BOUND, [&] { return fetch_done_ >= ticket; });
    }
    text_ = std::string(text);
    secret_ = true;
    const uint64_t ticket = ++own_asked_;
    wake();
    if (!changed_.wait_for(lock, COMMAND_BOUND, [&] { return own_done_ >= ticket; })) {
      return std::string("클립보드 창이 응답하지 않습니다.");
    }
    if (!own_ok_) return std::string("클립보드를 가져올 수 없습니다 (XSetSelectionOwner 실패).");
    bracket_.set();
    return std::nullopt;
  }

  bool tells_reads() const override { return usable(); }

  void expect_reader(WindowHandle window) override {
    std::lock_guard lock(mutex_);
    expected_ = static_cast<XID>(window);
    ++reader_generation_;
    reads_ = {};
  }

  ClipboardReads reads() const override {
    std::lock_guard lock(mutex_);
    return reads_;
  }

  bool owns_text() const override {
    std::lock_guard lock(mutex_);
    return owned_;
  }

  void begin_run() override {
    std::lock_guard lock(mutex_);
    bracket_.begin();
  }

  void end_run() override {
    std::unique_lock lock(mutex_);
    std::optional<std::string> previous;
    if (!bracket_.end(previous) || !usable()) return;
    if (previous) {
      text_ = *previous;
      secret_ = false;
      const uint64_t ticket = ++own_asked_;
      wake();
      changed_.wait_for(lock, COMMAND_BOUND, [&] { return own_done_ >= ticket; });
    } else {
      text_.clear();
      const uint64_t ticket = ++disown_asked_;
      wake();
      changed_.wait_for(lock, COMMAND_BOUND, [&] { return disown_done_ >= ticket; });
    }
  }

 private:
  // A long text handed over in parts (INCR).
  struct Transfer {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    std::string data;
    size_t offset = 0;
    bool counts = false;  // a read of the text once its last part is taken
    bool by_target = false;
    uint64_t generation = 0;
    Clock::time_point last;
  };

  void wake() {
    if (wake_[1] < 0) return;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(wake_[1], &c, 1);
  }

  Atom atom(const char* name) { return XInternAtom(d_, name, False); }

  void loop() {
    d_ = x11_thread_display();  // our own: this thread's connection
    if (d_ != nullptr) {
      window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), -10, -10, 1, 1, 0, 0, 0);
      XSelectInput(d_, window_, PropertyChangeMask);
      a_clipboard_ = atom("CLIPBOARD");
      a_targets_ = atom("TARGETS");
      a_timestamp_ = atom("TIMESTAMP");
      a_multiple_ = atom("MULTIPLE");
      a_utf8_ = atom("UTF8_STRING");
      a_text_ = atom("TEXT");
      a_plain_utf8_ = atom("text/plain;charset=utf-8");
      a_incr_ = atom("INCR");
      a_hint_ = atom("x-kde-passwordManagerHint");
      a_fetch_ = atom("ZENDRI_PREVIOUS");
      a_time_ = atom("ZENDRI_TIME");
      long units = XMaxRequestSize(d_);
      incr_threshold_ = static_cast<size_t>(std::min<long>(units * 4 - 1024, 256 * 1024));
      int major = 0, minor = 0;
      int ev = 0, er = 0;
      xres_ = XResQueryExtension(d_, &ev, &er) && XResQueryVersion(d_, &major, &minor) &&
              (major > 1 || (major == 1 && minor >= 2));
      XFlush(d_);
    }
    {
      std::lock_guard lock(mutex_);
      started_ = true;
    }
    changed_.notify_all();
    if (d_ == nullptr) return;

    for (;;) {
      bool waiting = false;  // a command waits for the fetch to end
      {
        std::unique_lock lock(mutex_);
        if (quit_) break;
        run_commands(lock);
        waiting = own_asked_ > own_done_;
      }
      while (XPending(d_) > 0) {
        XEvent event;
        XNextEvent(d_, &event);
        handle(event);
      }
      expire();
      XFlush(d_);
      pollfd fds[2] = {{ConnectionNumber(d_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
      int timeout = transfers_.empty() && fetch_state_ == Fetch::idle && !waiting ? -1 : 20;
      if (poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN) != 0) {
        char buf[64];
        while (read(wake_[0], buf, sizeof buf) > 0) {
        }
      }
    }
    if (owned_) XSetSelectionOwner(d_, a_clipboard_, None, CurrentTime);
    XDestroyWindow(d_, window_);
    XFlush(d_);
  }

  // A server time stamp, from a property change of our own window.
  Time server_time() {
    XChangeProperty(d_, window_, a_time_, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    struct Match {
      Window w;
      Atom a;
    } match{window_, a_time_};
    XIfEvent(
        d_, &event,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
          const auto* m = reinterpret_cast<const Match*>(arg);
          return e->type == PropertyNotify && e->xproperty.window == m->w && e->xproperty.atom == m->a;
        },
        reinterpret_cast<XPointer>(&match));
    return event.xproperty.time;
  }

  void run_commands(std::unique_lock<std::mutex>& lock) {
    bool notify = false;
    if (fetch_asked_ > fetch_started_) {
      fetch_started_ = fetch_asked_;
      lock.unlock();
      start_fetch();
      lock.lock();
      notify = true;
    }
    if (own_asked_ > own_done_ && fetch_state_ == Fetch::idle) {
      const uint64_t ticket = own_asked_;
      lock.unlock();
      const Time t = server_time();
      XSetSelectionOwner(d_, a_clipboard_, window_, t);
      const bool ok = XGetSelectionOwner(d_, a_clipboard_) == window_;
      lock.lock();
      owned_ = ok;
      owned_since_ = t;
      own_ok_ = ok;
      own_done_ = ticket;
      ++reader_generation_;
      reads_ = {};
      notify = true;
    }
    if (disown_asked_ > disown_done_) {
      const uint64_t ticket = disown_asked_;
      lock.unlock();
      if (owned_) XSetSelectionOwner(d_, a_clipboard_, None, server_time());
      XSync(d_, False);  // gone before the caller goes on
      lock.lock();
      owned_ = false;
      disown_done_ = ticket;
      notify = true;
    }
    if (notify) {
      lock.unlock();
      changed_.notify_all();
      lock.lock();
    }
  }

  // --- keeping what the clipboard held ----------------------------------------
  enum class Fetch { idle, converting, incremental };

  void finish_fetch(std::optional<std::string> text) {
    fetch_state_ = Fetch::idle;
    {
      std::lock_guard lock(mutex_);
      bracket_.keep(std::move(text));
      fetch_done_ = fetch_started_;
    }
    changed_.notify_all();
  }

  void start_fetch() {
    const Window owner = XGetSelectionOwner(d_, a_clipboard_);
    if (owner == None) return finish_fetch(std::nullopt);
    if (owner == window_) {
      std::optional<std::string> mine;
      {
        std::lock_guard lock(mutex_);
        if (!secret_) mine = text_;
      }
      return finish_fetch(std::move(mine));
    }
    XDeleteProperty(d_, window_, a_fetch_);
    XConvertSelection(d_, a_clipboard_, a_utf8_, a_fetch_, window_, server_time());
    fetch_state_ = Fetch::converting;
    fetch_deadline_ = Clock::now() + FETCH_BOUND;
    fetched_.clear();
  }

  // Reads and deletes our fetch property; false when it is not there.
  bool take_fetch_property(Atom* type, std::string* data) {
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* bytes = nullptr;
    if (XGetWindowProperty(d_, window_, a_fetch_, 0, 0x1FFFFFFF, True, AnyPropertyType, &actual, &format, &items,
                           &after, &bytes) != Success ||
        actual == None) {
      if (bytes != nullptr) XFree(bytes);
      return false;
    }
    *type = actual;
    data->assign(reinterpret_cast<const char*>(bytes), format == 8 ? items : 0);
    XFree(bytes);
    return true;
  }

  // --- serving the selection --------------------------------------------------
  bool is_text_target(Atom target) const {
    return target == a_utf8_ || target == a_text_ || target == a_plain_utf8_ || target == XA_STRING;
  }

  bool from_target(Window requestor, uint64_t* generation) {
    XID expected = 0;
    {
      std::lock_guard lock(mutex_);
      expected = expected_;
      *generation = reader_generation_;
    }
    if (expected == 0 || !xres_) return true;
    if (expected != identity_window_) {
      identity_window_ = expected;
      expected_identity_ = x11_client_of(d_, expected);
    }
    const X11Client who = x11_client_of(d_, requestor);
    if (expected_identity_.client == 0) return true;  // cannot tell
    // A requestor the server no longer knows (its window gone already) is not
    // the target, whose window is there.
    if (who.client == 0) return false;
    if (who.client == expected_identity_.client) return true;
    if (who.pid != 0 && who.pid == expected_identity_.pid) return true;
    return same_wine_session(who.pid, expected_identity_.pid);
  }

  // A read asked for while another reader was expected counts for nobody.
  void count_read(bool by_target, uint64_t generation) {
    std::lock_guard lock(mutex_);
    if (generation != reader_generation_) return;
    if (by_target) {
      ++reads_.by_target;
    } else {
      ++reads_.by_others;
    }
  }

  void handle(const XEvent& event) {
    switch (event.type) {
      case SelectionRequest:
        serve(event.xselectionrequest);
        break;
      case SelectionClear:
        // A clear that was on its way while we took the selection again is stale.
        if (event.xselectionclear.selection == a_clipboard_ && event.xselectionclear.window == window_ &&
            XGetSelectionOwner(d_, a_clipboard_) != window_) {
          std::lock_guard lock(mutex_);
          owned_ = false;
        }
        break;
      case SelectionNotify:
        if (fetch_state_ == Fetch::converting && event.xselection.requestor == window_) {
          Atom type = None;
          std::string data;
          if (event.xselection.property == None || !take_fetch_property(&type, &data)) {
            finish_fetch(std::nullopt);  // the clipboard held no text
          } else if (type == a_incr_) {
            fetch_state_ = Fetch::incremental;  // the delete above asked for the first part
            fetch_deadline_ = Clock::now() + FETCH_BOUND;
          } else {
            finish_fetch(std::move(data));
          }
        }
        break;
      case PropertyNotify: {
        const XPropertyEvent& p = event.xproperty;
        if (p.window == window_ && p.atom == a_fetch_ && p.state == PropertyNewValue &&
            fetch_state_ == Fetch::incremental) {
          Atom type = None;
          std::string part;
          if (!take_fetch_property(&type, &part)) break;
          if (part.empty()) {
            finish_fetch(std::move(fetched_));
          } else {
            fetched_ += part;
            fetch_deadline_ = Clock::now() + FETCH_BOUND;
          }
        } else if (p.state == PropertyDelete) {
          continue_transfer(p.window, p.atom);
        }
        break;
      }
      default:
        break;
    }
  }

  void serve(const XSelectionRequestEvent& r) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = r.display;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    const Atom property = r.property != None ? r.property : r.target;  // old requestors name no property
    reply.property = None;

    std::string text;
    bool secret = false;
    bool owned = false;
    Time since = CurrentTime;
    {
      std::lock_guard lock(mutex_);
      text = text_;
      secret = secret_;
      owned = owned_;
      since = owned_since_;
    }
    if (owned && r.selection == a_clipboard_ && r.owner == window_) {
      const std::optional<std::string> latin1 = r.target == XA_STRING ? latin1_of(text) : std::nullopt;
      if (r.target == a_targets_) {
        std::vector<Atom> targets{a_targets_, a_timestamp_, a_utf8_, a_text_, a_plain_utf8_};
        if (latin1_of(text)) targets.push_back(XA_STRING);
        if (secret) targets.push_back(a_hint_);
        XChangeProperty(d_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
        reply.property = property;
      } else if (r.target == a_timestamp_) {
        const long stamp = static_cast<long>(since);
        XChangeProperty(d_, r.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&stamp), 1);
        reply.property = property;
      } else if (r.target == a_hint_ && secret) {
        static constexpr char SECRET[] = "secret";
        XChangeProperty(d_, r.requestor, property, a_hint_, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(SECRET), 6);
        reply.property = property;
      } else if (is_text_target(r.target) && (r.target != XA_STRING || latin1)) {
        const Atom type = r.target == XA_STRING ? XA_STRING : r.target == a_plain_utf8_ ? a_plain_utf8_ : a_utf8_;
        std::string data = latin1 ? *latin1 : text;
        uint64_t generation = 0;
        const bool by_target = from_target(r.requestor, &generation);
        if (data.size() > incr_threshold_) {
          // In parts: announce the size, then one part per deletion of the property.
          XSelectInput(d_, r.requestor, PropertyChangeMask);
          const long size = static_cast<long>(data.size());
          XChangeProperty(d_, r.requestor, property, a_incr_, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&size), 1);
          Transfer t;
          t.requestor = r.requestor;
          t.property = property;
          t.type = type;
          t.data = std::move(data);
          t.counts = true;
          t.by_target = by_target;
          t.generation = generation;
          t.last = Clock::now();
          transfers_.push_back(std::move(t));
        } else {
          XChangeProperty(d_, r.requestor, property, type, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
          count_read(by_target, generation);
        }
        reply.property = property;
      }
    }
    XEvent out{};
    out.xselection = reply;
    XSendEvent(d_, r.requestor, False, NoEventMask, &out);
  }

  void continue_transfer(Window requestor, Atom property) {
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
      if (it->requestor != requestor || it->property != property) continue;
      const size_t n = std::min(incr_threshold_, it->data.size() - it->offset);
      XChangeProperty(d_, requestor, property, it->type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(it->data.data() + it->offset), static_cast<int>(n));
      it->last = Clock::now();
      if (n == 0) {  // the empty part ends it
        if (it->counts) count_read(it->by_target, it->generation);
        transfers_.erase(it);
        bool more = false;
        for (const auto& t : transfers_) more = more || t.requestor == requestor;
        if (!more) XSelectInput(d_, requestor, NoEventMask);
      } else {
        it->offset += n;
      }
      return;
    }
  }

  void expire() {
    const auto now = Clock::now();
    if (fetch_state_ != Fetch::idle && now > fetch_deadline_) finish_fetch(std::nullopt);
    for (auto it = transfers_.begin(); it != transfers_.end();) {
      if (now - it->last > TRANSFER_BOUND) {
        it = transfers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Worker-side state, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  bool quit_ = false;
  std::string text_;
  bool secret_ = false;
  bool owned_ = false;
  Time owned_since_ = CurrentTime;
  uint64_t own_asked_ = 0, own_done_ = 0;
  bool own_ok_ = false;
  uint64_t disown_asked_ = 0, disown_done_ = 0;
  uint64_t fetch_asked_ = 0, fetch_started_ = 0, fetch_done_ = 0;
  ClipboardBracket<std::string> bracket_;
  XID expected_ = 0;
  uint64_t reader_generation_ = 0;
  ClipboardReads reads_;

  // The owner thread's own.
  int wake_[2] = {-1, -1};
  std::thread thread_;
  Display* d_ = nullptr;
  Window window_ = 0;
  bool xres_ = false;
  size_t incr_threshold_ = 64 * 1024;
  Atom a_clipboard_ = 0, a_targets_ = 0, a_timestamp_ = 0, a_multiple_ = 0, a_utf8_ = 0, a_text_ = 0,
       a_plain_utf8_ = 0, a_incr_ = 0, a_hint_ = 0, a_fetch_ = 0, a_time_ = 0;
  std::vector<Transfer> transfers_;
  Fetch fetch_state_ = Fetch::idle;
  Clock::time_point fetch_deadline_;
  std::string fetched_;
  XID identity_window_ = 0;
  X11Client expected_identity_;
};

}  // namespace

std::unique_ptr<Clipboard> make_run_clipboard() {
  auto clipboard = std::make_unique<X11RunClipboard>();
  if (!clipboard->usable()) return nullptr;
  return clipboard;
}

}  // namespace zendri::platform

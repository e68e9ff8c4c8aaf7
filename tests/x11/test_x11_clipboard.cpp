// The run's clipboard against a real X server: other clients (xclip, and a
// requestor of the test's own) paste its text, long texts in parts; the text is
// marked for clipboard managers; a read counts as the target's only when it comes
// from the program of the expected window; what the clipboard held before a run
// comes back after it.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) clash with it

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "app/platform/clipboard.hpp"

using namespace zendri;

namespace {

using namespace std::chrono_literals;

// What a command prints (its exit status in `status`).
std::string output_of(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[65536];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::string xclip_read(const std::string& target = "UTF8_STRING") {
  return output_of("timeout 5 xclip -selection clipboard -o -t " + target + " 2>/dev/null");
}

// A requestor of the test's own: a window on the test's connection asks for the
// text (no INCR: short texts only).
class Requestor {
 public:
  Requestor() {
    d_ = XOpenDisplay(nullptr);
    if (d_ == nullptr) return;
    w_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    XSync(d_, False);
  }
  ~Requestor() {
    if (d_ != nullptr) XCloseDisplay(d_);
  }
  Display* display() const { return d_; }
  Window window() const { return w_; }

  std::optional<std::string> read() {
    const Atom clipboard = XInternAtom(d_, "CLIPBOARD", False);
    const Atom prop = XInternAtom(d_, "TEST_PASTE", False);
    XConvertSelection(d_, clipboard, XInternAtom(d_, "UTF8_STRING", False), prop, w_, CurrentTime);
    XFlush(d_);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    XEvent e;
    while (!XCheckTypedWindowEvent(d_, w_, SelectionNotify, &e)) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(1ms);
    }
    if (e.xselection.property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d_, w_, prop, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items, &after, &data);
    std::string text(reinterpret_cast<const char*>(data), items);
    if (data != nullptr) XFree(data);
    return text;
  }

 private:
  Display* d_ = nullptr;
  Window w_ = 0;
};

// Waits for `done` for at most two seconds.
template <typename F>
bool eventually(F done) {
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class X11Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    clipboard_ = platform::make_run_clipboard();
    ASSERT_NE(clipboard_, nullptr);
    ASSERT_TRUE(clipboard_->tells_reads());
  }
  std::unique_ptr<platform::Clipboard> clipboard_;
};

}  // namespace

// Other programs paste the text, Korean, line breaks and a long text in parts
// alike; the targets offered include the managers' mark, whose value is "secret".
TEST_F(X11Clipboard, OtherProgramsPasteTheTextAndSeeItMarked) {
  std::string long_text;
  for (int i = 0; long_text.size() < 3'000'000; ++i) long_text += "행 " + std::to_string(i) + "\tvalue\n";
  for (const std::string& text : {std::string("홍길동 010-1234-5678"), std::string("a\nb\r\nc"), long_text}) {
    ASSERT_EQ(clipboard_->set_text(text), std::nullopt);
    clipboard_->expect_reader(0);
    EXPECT_EQ(xclip_read(), text) << text.size() << " bytes";
    EXPECT_TRUE(eventually([&] { return clipboard_->reads().by_target == 1; }));
  }
  const std::string targets = xclip_read("TARGETS");
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
  EXPECT_NE(targets.find("x-kde-passwordManagerHint"), std::string::npos) << targets;
  EXPECT_EQ(xclip_read("x-kde-passwordManagerHint"), "secret");
  // Asking for the targets is not a read of the text.
  EXPECT_EQ(clipboard_->reads().by_target, 1u);
}

// With a target window given, only its program's reads count; another client's
// read (a clipboard manager) counts as the others'.
TEST_F(X11Clipboard, OnlyTheTargetsProgramCounts) {
  Requestor target;
  ASSERT_NE(target.display(), nullptr);
  ASSERT_EQ(clipboard_->set_text("b3"), std::nullopt);
  clipboard_->expect_reader(target.window());
  EXPECT_EQ(xclip_read(), "b3");  // the manager
  EXPECT_TRUE(eventually([&] { return clipboard_->reads().by_others == 1; }));
  EXPECT_EQ(clipboard_->reads().by_target, 0u);
  EXPECT_EQ(target.read(), "b3");
  EXPECT_TRUE(eventually([&] { return clipboard_->reads().by_target == 1; }));
  // A new text starts the counts again.
  ASSERT_EQ(clipboard_->set_text("c3"), std::nullopt);
  clipboard_->expect_reader(target.window());
  EXPECT_EQ(clipboard_->reads().by_target, 0u);
  EXPECT_EQ(target.read(), "c3");
  EXPECT_TRUE(eventually([&] { return clipboard_->reads().by_target == 1; }));
}

// After a run the clipboard holds the text it held before (served by us once its
// first owner is gone), or nothing when it held no text; a run that set no text
// leaves the clipboard to its owner.
TEST_F(X11Clipboard, TheTextBeforeTheRunComesBack) {
  int status = 0;
  output_of("printf 'before run' | timeout 20 xclip -selection clipboard -i -loops 1 >/dev/null 2>&1 &", &status);
  ASSERT_TRUE(eventually([] { return xclip_read() == "before run"; }));  // that read was xclip's one loop
  output_of("printf 'kept' | timeout 20 xclip -selection clipboard -i >/dev/null 2>&1 &", &status);
  ASSERT_TRUE(eventually([] { return xclip_read() == "kept"; }));

  clipboard_->begin_run();
  ASSERT_EQ(clipboard_->set_text("secret row"), std::nullopt);
  ASSERT_EQ(clipboard_->set_text("second row"), std::nullopt);
  EXPECT_EQ(xclip_read(), "second row");
  clipboard_->end_run();
  EXPECT_EQ(xclip_read(), "kept");
  EXPECT_EQ(xclip_read("x-kde-passwordManagerHint"), "");  // no longer marked

  // Nothing set during the run: nothing changes.
  clipboard_->begin_run();
  clipboard_->end_run();
  EXPECT_EQ(xclip_read(), "kept");

  // A clipboard without text (here: no owner at all) is empty again after the run.
  Requestor other;
  XSetSelectionOwner(other.display(), XInternAtom(other.display(), "CLIPBOARD", False), None, CurrentTime);
  XSync(other.display(), False);
  clipboard_->begin_run();
  ASSERT_EQ(clipboard_->set_text("secret row"), std::nullopt);
  clipboard_->end_run();
  EXPECT_EQ(XGetSelectionOwner(other.display(), XInternAtom(other.display(), "CLIPBOARD", False)),
            static_cast<Window>(None));
}

// The text is the clipboard's own until another program takes the clipboard (a
// copy in the target): from then on its reads go to that program, not to us.
TEST_F(X11Clipboard, ItsOwnTextUntilAnotherProgramTakesTheClipboard) {
  Requestor other;
  ASSERT_NE(other.display(), nullptr);
  ASSERT_EQ(clipboard_->set_text("a2"), std::nullopt);
  EXPECT_TRUE(clipboard_->owns_text());
  const Atom clipboard = XInternAtom(other.display(), "CLIPBOARD", False);
  XSetSelectionOwner(other.display(), clipboard, other.window(), CurrentTime);
  XSync(other.display(), False);
  EXPECT_TRUE(eventually([&] { return !clipboard_->owns_text(); }));
  ASSERT_EQ(clipboard_->set_text("a3"), std::nullopt);
  EXPECT_TRUE(clipboard_->owns_text());
  EXPECT_EQ(xclip_read(), "a3");
}

// Wine serves its programs' pastes from a process of its own (the desktop's
// explorer.exe asks for the text when notepad pastes): a read by a Wine process of
// the target's prefix counts as the target's; one of another prefix, or of a
// program that is not Wine's, does not. Stand-ins: copies of xmessage (the
// target's window) and xclip (the reader) under the names of Wine's loaders.
TEST_F(X11Clipboard, WinesClipboardProcessReadsForItsPrograms) {
  if (!output_of("for t in xmessage xclip xdotool; do command -v $t >/dev/null || echo $t; done").empty()) {
    GTEST_SKIP() << "needs xmessage, xclip, xdotool";
  }
  char dir_template[] = "/tmp/zendri-wine-standin.XXXXXX";
  const char* dir_made = mkdtemp(dir_template);
  ASSERT_NE(dir_made, nullptr);
  const std::string dir = dir_made;
  output_of("cp \"$(command -v xmessage)\" " + dir + "/wine64 && cp \"$(command -v xclip)\" " + dir +
            "/wine64-preloader && cp \"$(command -v xclip)\" " + dir + "/reader");
  const std::string title = "zendri-wine-target-" + std::to_string(getpid());
  output_of("WINEPREFIX=/tmp/prefix-a " + dir + "/wine64 -title " + title + " notepad >/dev/null 2>&1 & echo $! >" +
            dir + "/pid");
  std::string id;
  ASSERT_TRUE(eventually([&] {
    id = output_of("xdotool search --name '^" + title + "$' 2>/dev/null | head -n 1");
    return !id.empty();
  }));
  const platform::WindowHandle target = std::stoul(id);
  struct Case {
    std::string reader;  // the program and its prefix
    bool counts;
  };
  for (const Case& c : {Case{"WINEPREFIX=/tmp/prefix-a " + dir + "/wine64-preloader", true},
                        Case{"WINEPREFIX=/tmp/prefix-b " + dir + "/wine64-preloader", false},
                        Case{"WINEPREFIX=/tmp/prefix-a " + dir + "/reader", false}}) {
    SCOPED_TRACE(c.reader);
    ASSERT_EQ(clipboard_->set_text("notepad row"), std::nullopt);
    clipboard_->expect_reader(target);
    EXPECT_EQ(output_of("timeout 5 env " + c.reader + " -selection clipboard -o 2>/dev/null"), "notepad row");
    EXPECT_TRUE(eventually([&] { return clipboard_->reads().by_target + clipboard_->reads().by_others == 1; }));
    EXPECT_EQ(clipboard_->reads().by_target, c.counts ? 1u : 0u);
  }
  output_of("kill \"$(cat " + dir + "/pid)\"; rm -rf " + dir);
}

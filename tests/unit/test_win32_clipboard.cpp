// The run's clipboard on Windows (built and run only there, and under Wine): the
// text is offered by delayed rendering and marked for clipboard history and
// monitors; a read is seen; what the clipboard held before the run comes back.
#include <gtest/gtest.h>

#if defined(ZENDRI_PLATFORM_win32)

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "app/platform/clipboard.hpp"

using namespace zendri;

namespace {

bool put_plain(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(mem), text.c_str(), bytes);
  GlobalUnlock(mem);
  const bool ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
  CloseClipboard();
  return ok;
}

std::optional<std::wstring> read_text() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::wstring> out;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      out = std::wstring(text);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return out;
}

bool available(const wchar_t* format) {
  return IsClipboardFormatAvailable(RegisterClipboardFormatW(format)) != FALSE;
}

}  // namespace

TEST(Win32RunClipboard, OffersMarksTellsReadsAndGivesBack) {
  auto clipboard = platform::make_run_clipboard();
  ASSERT_NE(clipboard, nullptr);
  ASSERT_TRUE(clipboard->tells_reads());
  ASSERT_TRUE(put_plain(L"before the run"));

  clipboard->begin_run();
  ASSERT_EQ(clipboard->set_text("홍길동 010-1234-5678"), std::nullopt);
  EXPECT_TRUE(available(L"ExcludeClipboardContentFromMonitorProcessing"));
  EXPECT_TRUE(available(L"CanIncludeInClipboardHistory"));
  clipboard->expect_reader(0);
  EXPECT_EQ(clipboard->reads().by_target, 0u);  // nothing rendered until asked for
  EXPECT_EQ(read_text(), std::wstring(L"홍길동 010-1234-5678"));
  EXPECT_EQ(clipboard->reads().by_target, 1u);

  // The next text starts the counts again.
  ASSERT_EQ(clipboard->set_text("second"), std::nullopt);
  clipboard->expect_reader(0);
  EXPECT_EQ(clipboard->reads().by_target, 0u);
  EXPECT_EQ(read_text(), std::wstring(L"second"));
  EXPECT_EQ(clipboard->reads().by_target, 1u);

  clipboard->end_run();
  EXPECT_EQ(read_text(), std::wstring(L"before the run"));
  EXPECT_FALSE(available(L"ExcludeClipboardContentFromMonitorProcessing"));

  // A clipboard that held no text is empty after the run.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  clipboard->begin_run();
  ASSERT_EQ(clipboard->set_text("secret"), std::nullopt);
  clipboard->end_run();
  EXPECT_EQ(read_text(), std::nullopt);
}

#endif

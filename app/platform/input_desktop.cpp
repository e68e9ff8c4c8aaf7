#include "app/platform/input_desktop.hpp"

#if defined(_WIN32)
#include <windows.h>

#include <cwchar>
#endif

namespace zendri::platform {

bool input_desktop_available() {
#if defined(_WIN32)
  // The input desktop of a locked session is Winlogon's, which the user's
  // processes cannot open; an unlocked session's is "Default".
  HDESK desktop = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
  if (desktop == nullptr) return false;
  wchar_t name[64] = {};
  DWORD needed = 0;
  const bool named = GetUserObjectInformationW(desktop, UOI_NAME, name, sizeof name, &needed) != 0;
  CloseDesktop(desktop);
  return !named || _wcsicmp(name, L"Default") == 0;
#else
  return true;
#endif
}

}  // namespace zendri::platform

// The X client behind a resource, as the X-Resource extension (1.2 or later)
// tells it. Shared by the X11 window system and the run's clipboard.
#pragma once

#include <X11/Xlib.h>

namespace zendri::platform {

// The client that made `resource`, and its process when the server knows it
// (local clients); zero where the server does not tell. The caller has made sure
// the server has the extension.
struct X11Client {
  XID client = 0;
  long pid = 0;
};
X11Client x11_client_of(Display* d, XID resource);

}  // namespace zendri::platform

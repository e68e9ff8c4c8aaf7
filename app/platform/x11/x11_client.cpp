#include "app/platform/x11/x11_client.hpp"

#include <X11/extensions/XRes.h>

namespace zendri::platform {

X11Client x11_client_of(Display* d, XID resource) {
  X11Client id;
  if (resource == 0) return id;
  XResClientIdSpec spec{resource, XRES_CLIENT_ID_XID_MASK | XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* values = nullptr;
  if (XResQueryClientIds(d, 1, &spec, &count, &values) != Success) return id;
  for (long i = 0; i < count; ++i) {
    id.client = values[i].spec.client;
    if (XResGetClientIdType(&values[i]) == XRES_CLIENT_ID_PID) {
      const pid_t pid = XResGetClientPid(&values[i]);
      if (pid > 0) id.pid = pid;
    }
  }
  XResClientIdsDestroy(count, values);
  return id;
}

}  // namespace zendri::platform

// Whether synthetic input would reach the user's desktop now. On Windows a locked
// screen (or the secure desktop of a UAC prompt) takes the input desktop from the
// user's session: keys and clicks sent then go nowhere. Elsewhere always true.
#pragma once

namespace zendri::platform {

bool input_desktop_available();

}  // namespace zendri::platform

// The run's clipboard on Windows comes later; the platform's plain clipboard
// serves the runs until then.
#include "app/platform/clipboard.hpp"

namespace zendri::platform {

std::unique_ptr<Clipboard> make_run_clipboard() { return nullptr; }

}  // namespace zendri::platform

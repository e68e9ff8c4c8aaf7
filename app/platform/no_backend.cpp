// A build without a real input backend (ZENDRI_PLATFORM=fake): the factories
// have nothing to offer.
#if defined(ZENDRI_PLATFORM_fake)

#include "app/platform/clipboard.hpp"
#include "app/platform/input_backend.hpp"

namespace zendri::platform {

std::unique_ptr<InputBackend> make_default_backend() { return nullptr; }
std::unique_ptr<Clipboard> make_default_clipboard() { return nullptr; }
std::unique_ptr<Clipboard> make_run_clipboard() { return nullptr; }

}  // namespace zendri::platform

#endif

#if defined(ZENDRI_PLATFORM_fake)

#include "app/platform/screen_pixels.hpp"

namespace zendri::platform {

std::unique_ptr<ScreenReader> make_default_screen_reader() { return nullptr; }

}  // namespace zendri::platform

#endif

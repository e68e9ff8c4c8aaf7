// Where a run's evidence picture is taken: the target window (the window of the
// plan's first position, or the one with the keyboard focus when the plan has no
// position) with the popups of its program that show over the positions or have
// the focus (a message box), and a margin for the frame; without a window, the
// screen around the positions. Kept within the screens.
#pragma once

#include <optional>
#include <vector>

#include "app/automation/engine.hpp"
#include "app/platform/window_system.hpp"

namespace zendri::automation {

// The margin around the window's client area: its title bar above, its frame on
// the other sides (kept small: what is beside the window is not the target's).
inline constexpr int32_t EVIDENCE_TITLE_PX = 32;
inline constexpr int32_t EVIDENCE_FRAME_PX = 8;
// Around the positions where no window is known.
inline constexpr int32_t EVIDENCE_SPOT_MARGIN_PX = 240;

// The rectangle to grab; nothing when there is neither a window nor a position.
// `found` keeps the bound windows found so far (by plan index), as the run does.
std::optional<platform::ScreenRect> evidence_rect(platform::WindowSystem* windows, const std::vector<PlanEntry>& plan,
                                                  std::vector<platform::WindowHandle>* found = nullptr);

}  // namespace zendri::automation

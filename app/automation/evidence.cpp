#include "app/automation/evidence.hpp"

#include <algorithm>

#include "app/automation/window_target.hpp"

namespace zendri::automation {

namespace {

using platform::ScreenRect;

ScreenRect united(const ScreenRect& a, const ScreenRect& b) {
  if (a.width <= 0 || a.height <= 0) return b;
  if (b.width <= 0 || b.height <= 0) return a;
  const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int32_t right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

ScreenRect grown(const ScreenRect& r, int32_t by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

std::optional<ScreenRect> within(const ScreenRect& r, const std::vector<ScreenRect>& screens) {
  if (screens.empty()) return r;
  ScreenRect desk;
  for (const ScreenRect& s : screens) desk = united(desk, s);
  const int32_t left = std::max(r.x, desk.x), top = std::max(r.y, desk.y);
  const int32_t right = std::min(r.x + r.width, desk.x + desk.width);
  const int32_t bottom = std::min(r.y + r.height, desk.y + desk.height);
  if (right <= left || bottom <= top) return std::nullopt;
  return ScreenRect{left, top, right - left, bottom - top};
}

// The window's client area while it shows.
std::optional<ScreenRect> shown_area(platform::WindowSystem& windows, platform::WindowHandle w) {
  if (w == 0) return std::nullopt;
  const auto info = windows.window_info(w);
  if (!info || info->minimized || info->withdrawn || info->client.width <= 0 || info->client.height <= 0) {
    return std::nullopt;
  }
  return info->client;
}

}  // namespace

std::optional<ScreenRect> evidence_rect(platform::WindowSystem* windows, const std::vector<PlanEntry>& plan,
                                        std::vector<platform::WindowHandle>* found) {
  if (found != nullptr && found->size() < plan.size()) found->resize(plan.size(), 0);
  std::vector<platform::ScreenPoint> points;
  platform::WindowHandle target = 0;
  for (size_t i = 0; i < plan.size(); ++i) {
    const PlanEntry& entry = plan[i];
    if (entry.mode != "coord" || !entry.x || !entry.y) continue;
    if (!entry.window) {
      points.push_back({*entry.x, *entry.y});
      continue;
    }
    if (windows == nullptr) continue;  // an offset means nothing without its window
    const platform::WindowHandle w = find_bound_window(*windows, *entry.window, found ? (*found)[i] : 0);
    if (found != nullptr) (*found)[i] = w;
    const auto area = shown_area(*windows, w);
    if (!area) continue;
    points.push_back({area->x + entry.window->offset_x, area->y + entry.window->offset_y});
    if (target == 0) target = w;
  }
  if (windows == nullptr) {
    if (points.empty()) return std::nullopt;
    ScreenRect spot{points.front().first, points.front().second, 1, 1};
    for (const auto& p : points) spot = united(spot, {p.first, p.second, 1, 1});
    return grown(spot, EVIDENCE_SPOT_MARGIN_PX);
  }
  if (target == 0 && !points.empty()) target = windows->window_at(points.front());
  const platform::WindowHandle focused = windows->focused_window();
  if (target == 0) target = focused;
  const std::vector<ScreenRect> screens = windows->screens();
  std::optional<std::string> program;
  ScreenRect rect;
  if (const auto info = target != 0 ? windows->window_info(target) : std::nullopt) {
    if (!info->program.empty()) program = info->program;
    if (const auto area = shown_area(*windows, target)) rect = *area;
  }
  // What shows over the positions or has the focus, when it is the target's own
  // (a popup of it, or a window of the same program): a message box over the form.
  const auto take = [&](platform::WindowHandle w) {
    if (w == 0 || w == target) return;
    bool own = target != 0 && windows->belongs_to(w, target);
    if (!own && program) {
      const auto info = windows->window_info(w);
      own = info && info->program == *program;
    }
    if (!own) return;
    if (const auto area = shown_area(*windows, w)) rect = united(rect, *area);
  };
  take(focused);
  for (const auto& p : points) take(windows->window_at(p));
  if (rect.width <= 0 || rect.height <= 0) {
    if (points.empty()) return screens.empty() ? std::nullopt : std::optional<ScreenRect>(screens.front());
    ScreenRect spot{points.front().first, points.front().second, 1, 1};
    for (const auto& p : points) spot = united(spot, {p.first, p.second, 1, 1});
    return within(grown(spot, EVIDENCE_SPOT_MARGIN_PX), screens);
  }
  const ScreenRect framed{rect.x - EVIDENCE_FRAME_PX, rect.y - EVIDENCE_TITLE_PX, rect.width + 2 * EVIDENCE_FRAME_PX,
                          rect.height + EVIDENCE_TITLE_PX + EVIDENCE_FRAME_PX};
  return within(framed, screens);
}

}  // namespace zendri::automation

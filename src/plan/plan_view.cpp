#include "plan/plan_view.h"

#include <algorithm>

namespace quorvane::plan {

void Bounds::Add(double n, double e) {
  if (empty) {
    minN = maxN = n;
    minE = maxE = e;
    empty = false;
    return;
  }
  minN = std::min(minN, n);
  maxN = std::max(maxN, n);
  minE = std::min(minE, e);
  maxE = std::max(maxE, e);
}

Bounds View::Visible(double marginPx) const {
  Bounds bounds;
  const GroundPoint topLeft = ToGround(-marginPx, -marginPx);
  const GroundPoint bottomRight = ToGround(width + marginPx, height + marginPx);
  bounds.Add(topLeft.n, topLeft.e);
  bounds.Add(bottomRight.n, bottomRight.e);
  return bounds;
}

View FitView(const Bounds& bounds, int width, int height, double marginPx) {
  View view;
  view.width = std::max(1, width);
  view.height = std::max(1, height);
  if (bounds.empty) return view;
  view.centreN = (bounds.minN + bounds.maxN) / 2;
  view.centreE = (bounds.minE + bounds.maxE) / 2;
  const double roomX = std::max(1.0, view.width - 2 * marginPx);
  const double roomY = std::max(1.0, view.height - 2 * marginPx);
  // A single point or a line of points shows at least a metre around it.
  const double spanE = std::max(bounds.maxE - bounds.minE, 1.0);
  const double spanN = std::max(bounds.maxN - bounds.minN, 1.0);
  view.scale = std::clamp(std::min(roomX / spanE, roomY / spanN), kMinScale, kMaxScale);
  return view;
}

View ZoomAbout(const View& view, double x, double y, double factor) {
  const GroundPoint anchor = view.ToGround(x, y);
  View zoomed = view;
  zoomed.scale = std::clamp(view.scale * factor, kMinScale, kMaxScale);
  // Put the anchor back under (x, y).
  zoomed.centreE = anchor.e - (x - view.width / 2.0) / zoomed.scale;
  zoomed.centreN = anchor.n + (y - view.height / 2.0) / zoomed.scale;
  return zoomed;
}

View Pan(const View& view, double dx, double dy) {
  View moved = view;
  moved.centreE -= dx / view.scale;
  moved.centreN += dy / view.scale;
  return moved;
}

View Resized(const View& view, int width, int height) {
  View resized = view;
  resized.width = std::max(1, width);
  resized.height = std::max(1, height);
  return resized;
}

}  // namespace quorvane::plan

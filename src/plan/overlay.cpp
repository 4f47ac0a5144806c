#include "plan/overlay.h"

#include <cmath>

namespace quorvane::plan {
namespace {

// Adds the point, or counts it when no picture can hold it; its index, or -1.
int AddPoint(Overlay& overlay, std::string name, double n, double e) {
  if (!Drawable(n, e)) {
    ++overlay.undrawn;
    return -1;
  }
  overlay.points.push_back(OverlayPoint{std::move(name), n, e});
  return static_cast<int>(overlay.points.size()) - 1;
}

}  // namespace

Overlay OverlayOf(const survey::Traverse& traverse, const DecodeCells& decode) {
  Overlay overlay;
  std::vector<int> stations;
  for (const survey::TraverseStation& station : traverse.stations) {
    stations.push_back(AddPoint(overlay, decode(station.name), station.n, station.e));
  }
  if (traverse.kind == survey::TraverseKind::Loop && stations.size() > 2) stations.push_back(stations.front());
  for (std::size_t i = 1; i < stations.size(); ++i) {
    if (stations[i - 1] >= 0 && stations[i] >= 0) overlay.lines.push_back(OverlayLine{stations[i - 1], stations[i]});
  }
  for (const survey::TraversePoint& point : traverse.points) AddPoint(overlay, decode(point.name), point.n, point.e);
  return overlay;
}

Overlay OverlayOf(const survey::Adjustment& adjustment, const DecodeCells& decode) {
  Overlay overlay;
  for (const survey::AdjustedPoint& point : adjustment.points) {
    if (point.fixed) continue;
    const int index = AddPoint(overlay, decode(point.name), point.n, point.e);
    if (index < 0 || !point.ellipse) continue;
    const survey::ErrorEllipse& ellipse = *point.ellipse;
    if (std::isfinite(ellipse.major) && std::isfinite(ellipse.minor) && std::isfinite(ellipse.bearingDegrees)) {
      overlay.ellipses.push_back(OverlayEllipse{index, ellipse.major, ellipse.minor, ellipse.bearingDegrees});
    }
  }
  return overlay;
}

}  // namespace quorvane::plan

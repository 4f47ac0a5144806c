#include "plan/plan_drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorvane::plan {
namespace {

// Markers closer than this share a bucket; of each class one per bucket is drawn.
// A shot's dot is four pixels across, so three-pixel buckets look the same.
constexpr int kBucketPx = 3;
// Lines to shots ending this close together make one fan: one line per bucket draws it.
constexpr int kLinkBucketPx = 6;
// A cell smaller than this on screen shows only its head (see PlanIndex).
constexpr double kDetailCellPx = 4;
constexpr double kLabelGap = 2;

// One bit per marker class and bucket of the viewport.
class Occupancy {
 public:
  Occupancy(int width, int height, int bucketPx)
      : bucketPx_(bucketPx),
        cols_(width / bucketPx + 1),
        rows_(height / bucketPx + 1),
        bits_(static_cast<std::size_t>(cols_) * rows_) {}

  // True the first time a class is placed in the bucket of (x, y).
  bool Take(double x, double y, unsigned char cls) {
    const int c = static_cast<int>(x) / bucketPx_;
    const int r = static_cast<int>(y) / bucketPx_;
    if (c < 0 || r < 0 || c >= cols_ || r >= rows_) return false;
    unsigned char& bits = bits_[static_cast<std::size_t>(r) * cols_ + c];
    const unsigned char bit = static_cast<unsigned char>(1u << cls);
    if (bits & bit) return false;
    bits |= bit;
    return true;
  }

 private:
  int bucketPx_;
  int cols_;
  int rows_;
  std::vector<unsigned char> bits_;
};

int MarkerRank(const Marker& marker) {
  if (marker.kind == PlanKind::Station) return 0;
  if (marker.warning) return 1;
  return marker.kind == PlanKind::Backsight ? 2 : 3;
}

bool InViewport(const ScreenPoint& p, const View& view, double margin) {
  return p.x >= -margin && p.y >= -margin && p.x <= view.width + margin && p.y <= view.height + margin;
}

std::size_t CodePoints(std::string_view text, std::size_t& wide) {
  std::size_t count = 0;
  wide = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length >= 3) ++wide;
    i += length;
  }
  return count;
}

void AddSegments(const Plan& plan, const View& view, const DrawOptions& options, Drawing& drawing) {
  const Bounds visible = view.Visible(kStationSize);
  Occupancy ends(view.width, view.height, kLinkBucketPx);
  for (const PlanLink& link : plan.links) {
    if (link.kind == PlanKind::Shot && !options.shotLinks) continue;
    const PlanPoint& from = plan.points[static_cast<std::size_t>(link.from)];
    const PlanPoint& to = plan.points[static_cast<std::size_t>(link.to)];
    if (std::max(from.e, to.e) < visible.minE || std::min(from.e, to.e) > visible.maxE ||
        std::max(from.n, to.n) < visible.minN || std::min(from.n, to.n) > visible.maxN) {
      continue;
    }
    const ScreenPoint a = view.ToScreen(from.n, from.e);
    const ScreenPoint b = view.ToScreen(to.n, to.e);
    // Many shots from one station end in the same few pixels: one line per end bucket says it all.
    if (!options.everyPoint && link.kind == PlanKind::Shot && InViewport(b, view, 0) && !ends.Take(b.x, b.y, 0)) {
      continue;
    }
    drawing.segments.push_back(
        Segment{a.x, a.y, b.x, b.y, link.kind, !to.warning.empty() && link.kind == PlanKind::Backsight});
  }
}

void AddMarkers(const Plan& plan, const PlanIndex& index, const View& view, const DrawOptions& options,
                Drawing& drawing) {
  const double margin = options.everyPoint ? 0 : kStationSize;
  const Bounds visible = view.Visible(margin);
  Occupancy taken(view.width + 2 * static_cast<int>(margin), view.height + 2 * static_cast<int>(margin), kBucketPx);
  const bool coarse = !options.everyPoint && index.CellSize() * view.scale < kDetailCellPx;
  auto place = [&](const PlanIndex::Entry& entry) {
    if (!visible.Contains(entry.n, entry.e)) return;
    const ScreenPoint p = view.ToScreen(entry.n, entry.e);
    if (!options.everyPoint && !taken.Take(p.x + margin, p.y + margin, entry.rank)) return;
    const PlanPoint& point = plan.points[static_cast<std::size_t>(entry.point)];
    drawing.markers.push_back(Marker{p.x, p.y, entry.point, point.kind, !point.warning.empty()});
  };
  index.ForEachCell(visible, [&](std::span<const PlanIndex::Entry> entries) {
    for (const PlanIndex::Entry& entry : entries) {
      place(entry);
      // Zoomed far out a cell is a few pixels: its head and one ordinary point stand for it.
      if (coarse && entry.rank == 3) break;
    }
  });
  // Stations and warnings on top of the points around them.
  std::stable_sort(drawing.markers.begin(), drawing.markers.end(),
                   [](const Marker& a, const Marker& b) { return MarkerRank(a) > MarkerRank(b); });
  for (const int selected : options.selected) {
    if (selected < 0 || static_cast<std::size_t>(selected) >= plan.points.size()) continue;
    const PlanPoint& point = plan.points[static_cast<std::size_t>(selected)];
    const ScreenPoint p = view.ToScreen(point.n, point.e);
    if (!InViewport(p, view, kHighlightRadius)) continue;
    drawing.highlights.push_back(Marker{p.x, p.y, selected, point.kind, !point.warning.empty()});
  }
}

void AddLabels(const Plan& plan, const DrawOptions& options, Drawing& drawing) {
  if (options.labels == Labels::None) return;
  // Selected points first, then stations, warnings and backsights (drawn last, so at the end).
  std::vector<const Marker*> order;
  for (const Marker& marker : drawing.highlights) order.push_back(&marker);
  for (auto it = drawing.markers.rbegin(); it != drawing.markers.rend(); ++it) order.push_back(&*it);
  std::vector<LabelBox> boxes;
  std::vector<std::string_view> texts;
  for (const Marker* marker : order) {
    const PlanPoint& point = plan.points[static_cast<std::size_t>(marker->point)];
    const std::string_view text = options.labels == Labels::Names ? point.name : point.code;
    if (text.empty()) continue;
    const double left = marker->x + kBacksightRadius + kLabelGap;
    const double baseline = marker->y - kLabelGap;
    boxes.push_back(LabelBox{left, baseline - options.fontPx, left + LabelWidth(text, options.fontPx), baseline + 3});
    texts.push_back(text);
  }
  const std::vector<bool> keep = ThinLabels(boxes, drawing.width, drawing.height);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (keep[i]) drawing.labels.push_back(Label{boxes[i].left, boxes[i].bottom - 3, std::string(texts[i])});
  }
}

}  // namespace

double LabelWidth(std::string_view text, double fontPx) {
  std::size_t wide = 0;
  const std::size_t count = CodePoints(text, wide);
  return (static_cast<double>(count - wide) * 0.62 + static_cast<double>(wide) * 1.05) * fontPx;
}

std::vector<bool> ThinLabels(std::span<const LabelBox> boxes, int width, int height) {
  // Kept boxes are filed under every cell of a coarse grid they touch; a new
  // box is checked only against those in its own cells.
  constexpr double kCell = 32;
  const int cols = std::max(1, static_cast<int>(width / kCell) + 1);
  const int rows = std::max(1, static_cast<int>(height / kCell) + 1);
  std::vector<std::vector<std::size_t>> cells(static_cast<std::size_t>(cols) * rows);
  std::vector<bool> keep(boxes.size(), false);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const LabelBox& box = boxes[i];
    if (box.left < 0 || box.top < 0 || box.right > width || box.bottom > height) continue;
    const int c0 = static_cast<int>(box.left / kCell), c1 = std::min(cols - 1, static_cast<int>(box.right / kCell));
    const int r0 = static_cast<int>(box.top / kCell), r1 = std::min(rows - 1, static_cast<int>(box.bottom / kCell));
    bool free = true;
    for (int r = r0; r <= r1 && free; ++r) {
      for (int c = c0; c <= c1 && free; ++c) {
        for (const std::size_t other : cells[static_cast<std::size_t>(r) * cols + c]) {
          const LabelBox& kept = boxes[other];
          if (box.left < kept.right && kept.left < box.right && box.top < kept.bottom && kept.top < box.bottom) {
            free = false;
            break;
          }
        }
      }
    }
    if (!free) continue;
    keep[i] = true;
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) cells[static_cast<std::size_t>(r) * cols + c].push_back(i);
    }
  }
  return keep;
}

std::optional<int> HitTest(const PlanIndex& index, const View& view, double x, double y) {
  const GroundPoint ground = view.ToGround(x, y);
  return index.Nearest(ground.n, ground.e, kHitRadius / view.scale);
}

std::string ShortNumber(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

ScaleBar ScaleBarFor(double scale, double maxPx) {
  const double most = maxPx / scale;
  const int exponent = static_cast<int>(std::floor(std::log10(most)));
  // Divided by an exact power of ten, so 0.1 m reads "0.1", not a binary neighbour of it.
  auto times = [&](double step) {
    return exponent >= 0 ? step * std::pow(10.0, exponent) : step / std::pow(10.0, -exponent);
  };
  double metres = times(1);
  for (const double step : {2.0, 5.0}) {
    if (times(step) <= most) metres = times(step);
  }
  return ScaleBar{0, 0, metres * scale, ShortNumber(metres) + " m"};
}

Drawing Draw(const Plan& plan, const PlanIndex& index, const View& view, const DrawOptions& options) {
  Drawing drawing;
  drawing.width = view.width;
  drawing.height = view.height;
  drawing.fontPx = options.fontPx;
  AddSegments(plan, view, options, drawing);
  AddMarkers(plan, index, view, options, drawing);
  AddLabels(plan, options, drawing);
  drawing.scaleBar = ScaleBarFor(view.scale, std::clamp(view.width / 4.0, 20.0, 160.0));
  drawing.scaleBar.x = 12;
  drawing.scaleBar.y = view.height - 12.0;
  drawing.north = NorthArrow{view.width - 20.0, 10, 24};
  return drawing;
}

}  // namespace quorvane::plan

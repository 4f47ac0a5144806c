#include "plan/plan_index.h"

#include <algorithm>
#include <cmath>

namespace quorvane::plan {
namespace {

// About this many points to a cell: few enough to scan, many enough that the
// grid stays small beside the points.
constexpr double kPointsPerCell = 8;
constexpr int kMaxCellsPerSide = 4096;

}  // namespace

unsigned char RankOf(const PlanPoint& point) {
  if (point.kind == PlanKind::Station) return 0;
  if (!point.warning.empty()) return 1;
  if (point.kind == PlanKind::Backsight) return 2;
  return 3;
}

PlanIndex::PlanIndex(const Plan& plan) {
  // A point without finite coordinates has no cell; the plan's builders leave out far ones before this.
  auto placed = [](const PlanPoint& point) { return std::isfinite(point.n) && std::isfinite(point.e); };
  std::size_t count = 0;
  for (const PlanPoint& point : plan.points) {
    if (!placed(point)) continue;
    extent_.Add(point.n, point.e);
    ++count;
  }
  if (extent_.empty) return;
  // Spans of points near the ends of the double range overflow: the cell counts are clamped as doubles.
  const double spanE = extent_.maxE - extent_.minE;
  const double spanN = extent_.maxN - extent_.minN;
  const double cells = std::max(1.0, static_cast<double>(count) / kPointsPerCell);
  const double longer = std::max(spanE, spanN);
  double size = spanE > 0 && spanN > 0 ? std::sqrt(spanE / cells * spanN) : longer / cells;
  size = std::max(size, longer / (kMaxCellsPerSide - 1));
  cellSize_ = size > 0 && std::isfinite(size) ? size : 1;
  cols_ = CellIndex(spanE, kMaxCellsPerSide) + 1;
  rows_ = CellIndex(spanN, kMaxCellsPerSide) + 1;

  // A counting sort by cell, then by rank within each cell.
  const std::size_t cellCount = static_cast<std::size_t>(cols_) * rows_;
  std::vector<int> cellOf(plan.points.size(), -1);
  start_.assign(cellCount + 1, 0);
  for (std::size_t i = 0; i < plan.points.size(); ++i) {
    if (!placed(plan.points[i])) continue;
    cellOf[i] = CellOf(plan.points[i].n, plan.points[i].e);
    ++start_[static_cast<std::size_t>(cellOf[i]) + 1];
  }
  for (std::size_t c = 0; c < cellCount; ++c) start_[c + 1] += start_[c];
  entries_.resize(count);
  std::vector<std::size_t> next(start_.begin(), start_.end() - 1);
  for (std::size_t i = 0; i < plan.points.size(); ++i) {
    if (cellOf[i] < 0) continue;
    const PlanPoint& point = plan.points[i];
    entries_[next[static_cast<std::size_t>(cellOf[i])]++] = Entry{point.n, point.e, static_cast<int>(i), RankOf(point)};
  }
  for (std::size_t c = 0; c < cellCount; ++c) {
    const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(start_[c]);
    const auto last = entries_.begin() + static_cast<std::ptrdiff_t>(start_[c + 1]);
    if (last - first > 1) {
      std::stable_sort(first, last, [](const Entry& a, const Entry& b) { return a.rank < b.rank; });
    }
  }
}

int PlanIndex::CellIndex(double offset, int count) const {
  // As doubles first: no int holds every quotient, and NaN compares false.
  const double cell = std::floor(offset / cellSize_);
  return cell >= 0 ? static_cast<int>(std::min(cell, count - 1.0)) : 0;
}

int PlanIndex::CellOf(double n, double e) const {
  return CellIndex(n - extent_.minN, rows_) * cols_ + CellIndex(e - extent_.minE, cols_);
}

bool PlanIndex::CellRange(const Bounds& area, int& c0, int& c1, int& r0, int& r1) const {
  if (extent_.empty || area.empty) return false;
  if (area.maxE < extent_.minE || area.minE > extent_.maxE || area.maxN < extent_.minN || area.minN > extent_.maxN) {
    return false;
  }
  c0 = CellIndex(area.minE - extent_.minE, cols_);
  c1 = CellIndex(area.maxE - extent_.minE, cols_);
  r0 = CellIndex(area.minN - extent_.minN, rows_);
  r1 = CellIndex(area.maxN - extent_.minN, rows_);
  return true;
}

std::optional<int> PlanIndex::Nearest(double n, double e, double radius) const {
  Bounds area;
  area.Add(n - radius, e - radius);
  area.Add(n + radius, e + radius);
  std::optional<int> best;
  double bestDistance = radius * radius;
  ForEachIn(area, [&](const Entry& entry) {
    const double d = (entry.n - n) * (entry.n - n) + (entry.e - e) * (entry.e - e);
    if (d < bestDistance || (d == bestDistance && (!best || entry.point < *best))) {
      bestDistance = d;
      best = entry.point;
    }
  });
  return best;
}

}  // namespace quorvane::plan

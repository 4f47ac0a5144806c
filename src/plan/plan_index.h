#pragma once

#include <optional>
#include <span>
#include <vector>

#include "plan/plan.h"
#include "plan/plan_view.h"

namespace quorvane::plan {

// A static grid over the plan's points, made once per plan. Each cell keeps
// its points together, the ones that must never vanish from an overview first
// (stations, warnings, backsights), so a drawing can take a whole cell or only
// its head.
class PlanIndex {
 public:
  struct Entry {
    double n;
    double e;
    int point;
    unsigned char rank;  // 0 station, 1 warning, 2 backsight, 3 the rest
  };

  // Safe for any coordinates: points that are not finite are left out, and
  // the grid never grows past 4096 cells a side.
  explicit PlanIndex(const Plan& plan);

  const Bounds& Extent() const { return extent_; }
  double CellSize() const { return cellSize_; }

  // Calls visit(std::span<const Entry>) for each non-empty cell that overlaps `area`.
  template <class Visit>
  void ForEachCell(const Bounds& area, Visit&& visit) const {
    int c0, c1, r0, r1;
    if (!CellRange(area, c0, c1, r0, r1)) return;
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        const std::size_t cell = static_cast<std::size_t>(r) * cols_ + c;
        const std::span<const Entry> entries(entries_.data() + start_[cell], start_[cell + 1] - start_[cell]);
        if (!entries.empty()) visit(entries);
      }
    }
  }

  // Calls visit(const Entry&) for every point inside `area`.
  template <class Visit>
  void ForEachIn(const Bounds& area, Visit&& visit) const {
    ForEachCell(area, [&](std::span<const Entry> entries) {
      for (const Entry& entry : entries) {
        if (area.Contains(entry.n, entry.e)) visit(entry);
      }
    });
  }

  // The point nearest to (n, e) no farther than `radius`; of equally near
  // points the one listed first in the plan.
  std::optional<int> Nearest(double n, double e, double radius) const;

 private:
  bool CellRange(const Bounds& area, int& c0, int& c1, int& r0, int& r1) const;
  int CellOf(double n, double e) const;
  // The cell `offset` metres from the extent's edge falls in, of `count`.
  int CellIndex(double offset, int count) const;

  Bounds extent_;
  double cellSize_ = 1;
  int cols_ = 0;
  int rows_ = 0;
  std::vector<std::size_t> start_;  // per cell, into entries_; one more than cells
  std::vector<Entry> entries_;
};

// The rank that orders a point within its cell.
unsigned char RankOf(const PlanPoint& point);

}  // namespace quorvane::plan

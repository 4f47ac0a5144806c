#include "ui/plan_state.h"

#include <QTimer>
#include <algorithm>
#include <utility>

#include "plan/plan_from_reduction.h"

namespace quorvane {
namespace {

constexpr int kPlanRefreshMs = 300;

}  // namespace

PlanState::PlanState(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  timer_->setInterval(kPlanRefreshMs);
  connect(timer_, &QTimer::timeout, this, &PlanState::Due);
}

PlanState::~PlanState() = default;

void PlanState::RefreshLater() { timer_->start(); }

void PlanState::KeepComputation(std::vector<survey::KnownPoint> control, std::optional<double> refraction) {
  control_ = std::move(control);
  refraction_ = refraction;
}

plan::Plan PlanState::Make(const Table& table, TDataKind kind, const JobOfTable& job, double toleranceSeconds,
                           double toleranceMetres, Lang lang, const plan::DecodeCells& decode) {
  timer_->stop();
  plan::Plan made;
  if (kind == dkCoordinate) {
    made = plan::PlanFromCoordinates(table, decode);
  } else if (kind == dkMeasure) {
    survey::ReduceOptions options;
    options.refraction = refraction_;
    options.toleranceSeconds = toleranceSeconds;
    options.toleranceMetres = toleranceMetres;
    made = plan::PlanFromReduction(survey::Reduce(*job(), control_, options), control_, lang, decode);
  }
  rows_ = std::make_unique<plan::RowLookup>(made);
  return made;
}

std::optional<std::vector<int>> PlanState::PointsAt(const std::vector<int>& rows, bool measure) const {
  if (!rows_) return std::nullopt;
  std::vector<int> points;
  for (const int row : rows) {
    for (const int point : rows_->PointsAt(row, measure)) points.push_back(point);
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

}  // namespace quorvane

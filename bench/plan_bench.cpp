// What a user waits for in the plan view of a 1,000,000-point job: the first
// picture (index made, drawing made and painted), then each pan or zoom step
// (drawing made and painted), and a click's hit test. Painted offscreen into
// an image of a common panel size.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <random>

#include "plan/plan.h"
#include "plan/plan_drawing.h"
#include "plan/plan_index.h"
#include "plan/plan_view.h"
#include "platform/plan_painter.h"

namespace {

using namespace quorvane::plan;

constexpr int kWidth = 1000;
constexpr int kHeight = 800;

// A job spread over 2 km: a station every 2,000 points with two backsights,
// shots in a 150 m ring around it, one shot in a thousand with a warning.
const Plan& MillionPoints() {
  static const Plan plan = [] {
    Plan job;
    std::mt19937 random(42);
    std::uniform_real_distribution<double> site(0, 2000);
    std::normal_distribution<double> around(0, 60);
    const int count = 1000000;
    job.points.reserve(count);
    int station = 0;
    for (int i = 0; i < count; ++i) {
      PlanPoint point;
      // Appended rather than "P" + to_string: GCC 12 warns falsely (-Wrestrict) on the sum at -O2.
      point.name = "P";
      point.name += std::to_string(i);
      point.code = i % 3 ? "TREE" : "WALL";
      point.row = 2 * i + 1;
      if (i % 2000 == 0) {
        station = i;
        point.kind = PlanKind::Station;
        point.n = 4000 + site(random);
        point.e = 1000 + site(random);
      } else {
        const PlanPoint& s = job.points[static_cast<std::size_t>(station)];
        point.kind = i - station <= 2 ? PlanKind::Backsight : PlanKind::Shot;
        point.n = s.n + around(random);
        point.e = s.e + around(random);
        job.links.push_back(PlanLink{station, i, point.kind});
        if (i % 1000 == 7) point.warning = "no station before it";
      }
      job.points.push_back(std::move(point));
    }
    return job;
  }();
  return plan;
}

void Paint(const Drawing& drawing, QImage& image) {
  image.fill(Qt::white);
  QPainter painter(&image);
  quorvane::PaintPlan(painter, drawing);
}

void BM_IndexBuild(benchmark::State& state) {
  const Plan& plan = MillionPoints();
  for (auto _ : state) {
    PlanIndex index(plan);
    benchmark::DoNotOptimize(index.CellSize());
  }
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);

// The first picture after the panel opens: index, fit, draw, paint.
void BM_FirstPaint(benchmark::State& state) {
  const Plan& plan = MillionPoints();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    PlanIndex index(plan);
    const Drawing drawing = Draw(plan, index, FitView(index.Extent(), kWidth, kHeight, 24), {});
    Paint(drawing, image);
    state.counters["markers"] = static_cast<double>(drawing.markers.size());
    state.counters["labels"] = static_cast<double>(drawing.labels.size());
  }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

// One step at a zoom of 2^range(0) times the fitted scale: draw and paint.
void Step(benchmark::State& state, bool zoom, bool shotLinks) {
  const Plan& plan = MillionPoints();
  const PlanIndex index(plan);
  View view = FitView(index.Extent(), kWidth, kHeight, 24);
  view = ZoomAbout(view, kWidth / 2.0, kHeight / 2.0, static_cast<double>(1 << state.range(0)));
  DrawOptions options;
  options.shotLinks = shotLinks;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::size_t markers = 0;
  int step = 0;
  for (auto _ : state) {
    // Back and forth, so the view stays where it was set.
    const int sign = step++ % 2 ? -1 : 1;
    view = zoom ? ZoomAbout(view, 300, 200, sign > 0 ? 1.25 : 0.8) : Pan(view, 40 * sign, -25 * sign);
    const Drawing drawing = Draw(plan, index, view, options);
    Paint(drawing, image);
    markers = drawing.markers.size();
  }
  state.counters["markers"] = static_cast<double>(markers);
}

void BM_PanStep(benchmark::State& state) { Step(state, false, false); }
void BM_ZoomStep(benchmark::State& state) { Step(state, true, false); }
void BM_PanStepWithShotLines(benchmark::State& state) { Step(state, false, true); }
BENCHMARK(BM_PanStep)->Arg(0)->Arg(3)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomStep)->Arg(0)->Arg(3)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanStepWithShotLines)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& state) {
  const Plan& plan = MillionPoints();
  const PlanIndex index(plan);
  const View view = FitView(index.Extent(), kWidth, kHeight, 24);
  int x = 0;
  for (auto _ : state) {
    x = (x + 37) % kWidth;
    benchmark::DoNotOptimize(HitTest(index, view, x, kHeight / 2.0));
  }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Labels need fonts, fonts a GUI application; no display is used.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

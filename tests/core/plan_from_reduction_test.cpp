#include "plan/plan_from_reduction.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "survey/reduce.h"

namespace quorvane::plan {
namespace {

std::string Upper(std::string_view cells) {
  std::string out(cells);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

survey::ReducedPoint Reduced(std::string name, survey::PointKind kind, int row, int setup, double n, double e) {
  survey::ReducedPoint point;
  point.name = std::move(name);
  point.kind = kind;
  point.row = row;
  point.setup = setup;
  point.n = n;
  point.e = e;
  return point;
}

survey::Backsight Observed(std::string name, int row, bool beyond) {
  survey::Backsight backsight;
  backsight.name = std::move(name);
  backsight.row = row;
  backsight.beyondTolerance = beyond;
  return backsight;
}

// A backsight 12.5" (10 mm) off, a check 15 mm and 31" off.
Failure Beyond(TextId id, const char* name) {
  return id == TextId::SurveyBacksightBeyond ? Failure{id, {name, "12.5", "0.010 m", "10.0"}}
                                             : Failure{id, {name, "0.015 m", "31.0", "0.010 m"}};
}

// Two set-ups: s1 sights b1 (a record of the job) and c9 (only in the control list), s2 sights s1
// and checks p1. The reduction found c9's sighting and the check of p1 beyond its tolerance; s2
// differs from its control, p2 has angles only and row 15 has no station: warnings that are no
// tolerance's.
survey::Reduction TwoSetups() {
  using K = survey::PointKind;
  survey::Reduction reduction;
  reduction.points = {Reduced("b1", K::Point, 1, -1, 10, 0), Reduced("s1", K::Station, 3, 0, 0, 0),
                      Reduced("p1", K::Shot, 7, 0, 5, 5),    Reduced("s2", K::Station, 9, 1, 0, 20),
                      Reduced("p2", K::Shot, 13, 1, -5, 20), Reduced("p1", K::Shot, 14, 1, 5.01, 5)};
  reduction.setups.resize(2);
  reduction.setups[0].backsights = {Observed("b1", 5, false), Observed("c9", 6, true)};
  reduction.setups[1].backsights = {Observed("s1", 11, false)};
  reduction.setups[1].checks = {Observed("p1", 14, true)};
  reduction.warnings = {{6, Beyond(TextId::SurveyBacksightBeyond, "c9")},
                        {9, Failure{TextId::SurveyStationDiffers, {"s2", "0.200 m"}}},
                        {13, Failure{TextId::SurveyAnglesOnly, {"p2"}}},
                        {14, Beyond(TextId::SurveyCheckBeyond, "p1")},
                        {15, Failure{TextId::SurveyNoStation, {"q"}}}};
  return reduction;
}

TEST(PlanFromReduction, KindsLinksAndTheReductionsToleranceWarnings) {
  const std::vector<survey::KnownPoint> control = {{"x1", 1, 1, 0, false}, {"c9", -10, 0, 0, false}};
  const Plan plan = PlanFromReduction(TwoSetups(), control, Lang::English, Upper);
  ASSERT_EQ(plan.points.size(), 7u);
  struct Expected {
    const char* name;
    PlanKind kind;
    int row;
    const char* warning;
  };
  const Expected expected[] = {
      {"B1", PlanKind::Backsight, 1, ""},  // a coordinate record observed as a backsight
      {"S1", PlanKind::Station, 3, ""},    // a station sighted from the next stays a station
      {"P1", PlanKind::Shot, 7, ""},
      {"S2", PlanKind::Station, 9, ""},  // differs from its control: a warning, but no tolerance's
      {"P2", PlanKind::Shot, 13, ""},
      // The lengths carry their unit's symbol, which the test's decoder upper-cases with the names.
      {"P1", PlanKind::Shot, 14,
       "P1: check lands 0.015 M and 31.0\" from its known coordinates, beyond the tolerance of 0.010 M"},
      {"C9", PlanKind::Backsight, 6, "C9: backsight residual 12.5\" (0.010 M) is beyond the tolerance of 10.0\""},
  };
  for (std::size_t i = 0; i < plan.points.size(); ++i) {
    EXPECT_EQ(plan.points[i].name, expected[i].name) << i;
    EXPECT_EQ(plan.points[i].kind, expected[i].kind) << i;
    EXPECT_EQ(plan.points[i].row, expected[i].row) << i;
    EXPECT_EQ(plan.points[i].warning, expected[i].warning) << i;
  }
  EXPECT_DOUBLE_EQ(plan.points[6].n, -10);
  std::vector<std::tuple<int, int, PlanKind>> links;
  for (const PlanLink& link : plan.links) links.emplace_back(link.from, link.to, link.kind);
  EXPECT_EQ(links, (std::vector<std::tuple<int, int, PlanKind>>{{1, 2, PlanKind::Shot},
                                                                {3, 4, PlanKind::Shot},
                                                                {3, 5, PlanKind::Shot},
                                                                {1, 0, PlanKind::Backsight},
                                                                {1, 6, PlanKind::Backsight},
                                                                {3, 1, PlanKind::Backsight}}));
  // Every warning counts once: two on points, three beside them.
  const PlanCounts counts = CountPlan(plan);
  EXPECT_EQ(counts.setups, 2);
  EXPECT_EQ(counts.warnings, 5);

  // In the plan's language.
  const Plan chinese = PlanFromReduction(TwoSetups(), control, Lang::Chinese, Upper);
  EXPECT_EQ(chinese.points[6].warning,
            survey::WarningText(Beyond(TextId::SurveyBacksightBeyond, "c9"), Lang::Chinese, Upper));
}

TEST(PlanFromReduction, PointsTooFarToDrawAreLeftOutWithTheirLinksAndCounted) {
  survey::Reduction reduction = TwoSetups();
  reduction.points[2].n = 1e200;  // p1 at row 7
  reduction.points[4].e = -std::numeric_limits<double>::infinity();
  const std::vector<survey::KnownPoint> control = {{"c9", 0, 2e8, 0, false}};  // C9, beyond tolerance too
  const Plan plan = PlanFromReduction(reduction, control, Lang::English, Upper);
  std::vector<std::string> names;
  for (const PlanPoint& point : plan.points) names.push_back(point.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B1", "S1", "S2", "P1"}));
  EXPECT_EQ(plan.undrawn, 3);
  for (const PlanLink& link : plan.links) {
    EXPECT_LT(static_cast<std::size_t>(link.to), plan.points.size());
    EXPECT_LT(static_cast<std::size_t>(link.from), plan.points.size());
  }
  EXPECT_EQ(plan.links.size(), 3u);  // s1 to b1, s2 to s1 and to the check of p1
  EXPECT_EQ(CountPlan(plan).warnings, 5) << "C9's warning still counts";
}

TEST(PlanFromReduction, ABacksightKnownNowhereIsLeftOut) {
  survey::Reduction reduction = TwoSetups();
  const Plan plan = PlanFromReduction(reduction, {}, Lang::English, Upper);
  EXPECT_EQ(plan.points.size(), 6u);
  EXPECT_EQ(plan.links.size(), 5u);
}

}  // namespace
}  // namespace quorvane::plan

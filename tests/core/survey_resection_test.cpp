#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "survey/resection.h"
#include "survey_sights.h"

namespace quorvane::survey {
namespace {

using test_sights::kArcSecond;
using test_sights::Known;
using test_sights::Place;
using test_sights::SightOf;

// Three known points round a station P; the circle's zero lies at azimuth 40°.
const Place kP{"P", 5000, 3000};
const Place kA{"A", 5800, 2900};
const Place kB{"B", 5200, 3900};
const Place kC{"C", 4300, 2500};
const Place kD{"D", 4700, 3800};
constexpr double kZero = 40;

SetupInput SetupAt(const Place& station, std::vector<SightInput> sights) {
  return SetupInput{station.name, 1.5, 7, std::move(sights)};
}

std::vector<KnownPoint> KnownOf(std::initializer_list<Place> places) {
  std::vector<KnownPoint> known;
  for (const Place& p : places) known.push_back(Known(p));
  return known;
}

TEST(Resection, ThreeDirectionsGiveTheDirectSolution) {
  const SetupInput setup =
      SetupAt(kP, {SightOf(kP, kA, kZero, false), SightOf(kP, kB, kZero, false), SightOf(kP, kC, kZero, false)});
  const Result<Resection> result = Resect(setup, KnownOf({kA, kB, kC}));
  ASSERT_TRUE(result.Ok()) << result.Error().Message(Lang::English);
  EXPECT_NEAR(result.Value().n, kP.n, 1e-6);
  EXPECT_NEAR(result.Value().e, kP.e, 1e-6);
  EXPECT_NEAR(result.Value().orientationDegrees, kZero, 1e-8);
  EXPECT_EQ(result.Value().redundancy, 0);
  EXPECT_FALSE(result.Value().sigmaN);
  EXPECT_FALSE(result.Value().m0);
  EXPECT_TRUE(result.Value().warnings.empty());
  ASSERT_EQ(result.Value().residuals.size(), 3u);
  EXPECT_NEAR(*result.Value().residuals[1].directionSeconds, 0, 1e-5);
}

// "Module 7 - Resection (2)", MINN2016A Engineering Surveying, Example 1 (Scribd document
// 865156707): A (Y 430.659, X 143.556), B (172.268, 191.406), M (294.678, 553.630); observed at L
// the angles A-L-B 85°00'00", M-L-B 130°00'00" and A-L-M 145°00'00"; printed: L at Y 303.913,
// X 310.678 (from A) and 310.677 (from B). Directions there run from X towards Y, so X is our N and
// Y our E; read clockwise the circle shows A at 0°, B at 85° and M at 215°.
TEST(Resection, PublishedThreePointResection) {
  const std::vector<KnownPoint> known = {
      {"A", 143.556, 430.659, 0, false}, {"B", 191.406, 172.268, 0, false}, {"M", 553.630, 294.678, 0, false}};
  SetupInput setup{"L", 0, 3, {}};
  setup.sights.push_back({"A", 0.0, {}, {}, {}, 0, 4});
  setup.sights.push_back({"B", 85.0, {}, {}, {}, 0, 5});
  setup.sights.push_back({"M", 215.0, {}, {}, {}, 0, 6});
  const Result<Resection> result = Resect(setup, known);
  ASSERT_TRUE(result.Ok()) << result.Error().Message(Lang::English);
  EXPECT_NEAR(result.Value().e, 303.913, 0.0005);
  EXPECT_NEAR(result.Value().n, 310.6775, 0.001);
  EXPECT_EQ(result.Value().redundancy, 0);
  // The printed direction L to B, 227°49'23" (B to L 47°49'23"), is the orientation plus 85°.
  EXPECT_NEAR(result.Value().orientationDegrees + 85, 227 + 49 / 60.0 + 23 / 3600.0, 1.5 / 3600);
}

// The minimal cases with distances, each exact. One distance and a second direction has two
// roots when the measured distance is the longer side and the angle acute; with nothing more the
// position cannot be decided, with a third sight it can.
TEST(Resection, MinimalCasesWithDistances) {
  const Place nearA{"E", 5700, 3100};
  struct Case {
    const char* what;
    std::vector<SightInput> sights;
    bool decided;
  };
  const Case cases[] = {
      {"two distances, two directions", {SightOf(kP, kA, kZero), SightOf(kP, kB, kZero)}, true},
      {"a distance and a second direction", {SightOf(kP, kA, kZero), SightOf(kP, kB, kZero, false)}, true},
      {"the longer side measured", {SightOf(kP, kA, kZero), SightOf(kP, nearA, kZero, false)}, false},
      {"and a third direction",
       {SightOf(kP, kA, kZero), SightOf(kP, nearA, kZero, false), SightOf(kP, kC, kZero, false)},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result<Resection> result = Resect(SetupAt(kP, c.sights), KnownOf({kA, kB, kC, kD, nearA}));
    if (!c.decided) {
      ASSERT_FALSE(result.Ok());
      EXPECT_EQ(result.Error().id, TextId::ResectionAmbiguous);
      continue;
    }
    ASSERT_TRUE(result.Ok()) << result.Error().Message(Lang::English);
    EXPECT_NEAR(result.Value().n, kP.n, 1e-6);
    EXPECT_NEAR(result.Value().e, kP.e, 1e-6);
    EXPECT_NEAR(result.Value().orientationDegrees, kZero, 1e-8);
  }
}

TEST(Resection, TwoCirclesWithOnlyOneDirectionCannotBeDecided) {
  SightInput toB = SightOf(kP, kB, kZero);
  toB.horizontal.reset();
  const Result<Resection> result = Resect(SetupAt(kP, {SightOf(kP, kA, kZero), toB}), KnownOf({kA, kB}));
  ASSERT_FALSE(result.Ok());
  EXPECT_EQ(result.Error().id, TextId::ResectionAmbiguous);
  EXPECT_EQ(result.Error().Arg(), "P");
  EXPECT_EQ(result.Error().line, 7);
}

TEST(Resection, DistancesThatCannotMeetAreRefused) {
  std::vector<SightInput> sights = {SightOf(kP, kA, kZero), SightOf(kP, kB, kZero, false)};
  sights[1].horizontalDistance = 100.0;  // A and B are 1280 m apart, A is 806 m away
  SightInput& toB = sights[1];
  toB.horizontal.reset();
  const Result<Resection> result = Resect(SetupAt(kP, sights), KnownOf({kA, kB}));
  ASSERT_FALSE(result.Ok());
  EXPECT_EQ(result.Error().id, TextId::ResectionCirclesApart);
}

TEST(Resection, TooFewObservationsOfKnownPoints) {
  const std::vector<KnownPoint> known = KnownOf({kA, kB, kC});
  const std::vector<std::vector<SightInput>> cases = {
      {SightOf(kP, kA, kZero, false), SightOf(kP, kB, kZero, false)},
      {SightOf(kP, kA, kZero, false), SightOf(kP, kB, kZero, false), SightOf(kP, Place{"X", 1, 1}, kZero, false)},
      {SightOf(kP, kA, kZero)},
  };
  for (const auto& sights : cases) {
    const Result<Resection> result = Resect(SetupAt(kP, sights), known);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error().id, TextId::ResectionTooFew);
  }
}

// Redundant: four directions, two distances, each a little off. The least-squares position stays
// within the errors, every residual is reported, and m0 with the standard deviations appear.
TEST(Resection, RedundantObservationsAreAdjusted) {
  std::vector<SightInput> sights = {SightOf(kP, kA, kZero), SightOf(kP, kB, kZero), SightOf(kP, kC, kZero, false),
                                    SightOf(kP, kD, kZero, false)};
  *sights[0].horizontal += 3 * kArcSecond;
  *sights[2].horizontal -= 2 * kArcSecond;
  *sights[1].horizontalDistance += 0.004;
  const Result<Resection> result = Resect(SetupAt(kP, sights), KnownOf({kA, kB, kC, kD}));
  ASSERT_TRUE(result.Ok()) << result.Error().Message(Lang::English);
  const Resection& r = result.Value();
  EXPECT_EQ(r.redundancy, 3);
  EXPECT_NEAR(r.n, kP.n, 0.01);
  EXPECT_NEAR(r.e, kP.e, 0.01);
  ASSERT_TRUE(r.m0 && r.sigmaN && r.sigmaE);
  EXPECT_GT(*r.sigmaN, 0);
  EXPECT_LT(*r.sigmaN, 0.01);
  ASSERT_EQ(r.residuals.size(), 4u);
  EXPECT_TRUE(r.residuals[0].distanceMetres);
  EXPECT_FALSE(r.residuals[2].distanceMetres);
  // Least squares: the weighted residuals are orthogonal to the orientation's column, so the
  // direction residuals (all of one weight) sum to zero.
  double sum = 0;
  for (const ResectionResidual& residual : r.residuals) sum += *residual.directionSeconds;
  EXPECT_NEAR(sum, 0, 1e-6);
  // Observed plus residual is what the adjusted position gives.
  EXPECT_NEAR(*r.residuals[1].distanceMetres, std::hypot(kB.n - r.n, kB.e - r.e) - *sights[1].horizontalDistance, 1e-9);
}

// A face pair is one meaned sight: its two readings are averaged, not counted twice.
TEST(Resection, FacePairsAreMeaned) {
  std::vector<SightInput> sights;
  for (const Place* target : {&kA, &kB, &kC}) {
    SightInput one = SightOf(kP, *target, kZero, false);
    SightInput two = one;
    *one.horizontal += 5 * kArcSecond;
    one.zenith = 90;
    two.horizontal = std::fmod(*two.horizontal + 180, 360) - 5 * kArcSecond;
    two.zenith = 270;
    sights.push_back(one);
    sights.push_back(two);
  }
  const Result<Resection> result = Resect(SetupAt(kP, sights), KnownOf({kA, kB, kC}));
  ASSERT_TRUE(result.Ok());
  EXPECT_EQ(result.Value().redundancy, 0);
  EXPECT_NEAR(result.Value().n, kP.n, 1e-6);
}

// The danger circle: P on the circle through A, B and C leaves it undetermined; near the circle
// the position is still computed but said to be unstable; well away from it nothing is said.
TEST(Resection, DangerCircleIsRefusedOrWarned) {
  // A circle of radius 500 about (1000, 1000); the known points at azimuths 10°, 100° and 200° on it.
  auto onCircle = [](const std::string& name, double azimuth, double radius) {
    const double a = azimuth * std::numbers::pi / 180;
    return Place{name, 1000 + radius * std::cos(a), 1000 + radius * std::sin(a)};
  };
  const Place a = onCircle("A", 10, 500);
  const Place b = onCircle("B", 100, 500);
  const Place c = onCircle("C", 200, 500);
  const std::vector<KnownPoint> known = KnownOf({a, b, c});
  struct Case {
    double radius;  // of the station's own distance from the centre, at azimuth 300°
    std::optional<TextId> failure;
    bool warned;
  };
  const Case cases[] = {{500, TextId::ResectionDangerCircle, false},
                        {498, TextId::ResectionDangerCircle, false},
                        {480, {}, true},
                        {520, {}, true},
                        {150, {}, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.radius);
    const Place p = onCircle("P", 300, k.radius);
    const Result<Resection> result = Resect(
        SetupAt(p, {SightOf(p, a, kZero, false), SightOf(p, b, kZero, false), SightOf(p, c, kZero, false)}), known);
    if (k.failure) {
      ASSERT_FALSE(result.Ok());
      EXPECT_EQ(result.Error().id, *k.failure);
      continue;
    }
    ASSERT_TRUE(result.Ok()) << result.Error().Message(Lang::English);
    EXPECT_NEAR(result.Value().n, p.n, 1e-4);
    EXPECT_EQ(!result.Value().warnings.empty(), k.warned) << result.Value().weakness;
    if (k.warned) {
      EXPECT_EQ(result.Value().warnings[0].what.id, TextId::ResectionDangerWarning);
    }
  }
  // A distance breaks the danger circle.
  const Place p = onCircle("P", 300, 500);
  const Result<Resection> measured =
      Resect(SetupAt(p, {SightOf(p, a, kZero), SightOf(p, b, kZero, false), SightOf(p, c, kZero, false)}), known);
  ASSERT_TRUE(measured.Ok());
  EXPECT_TRUE(measured.Value().warnings.empty());
  EXPECT_NEAR(measured.Value().e, p.e, 1e-6);
}

TEST(Resection, HeightFromKnownPointsWithHeights) {
  std::vector<KnownPoint> known = KnownOf({kA, kB, kC});
  known[0].z = 102;
  known[0].hasZ = true;
  std::vector<SightInput> sights = {SightOf(kP, kA, kZero), SightOf(kP, kB, kZero, false),
                                    SightOf(kP, kC, kZero, false)};
  const double d = *sights[0].horizontalDistance;
  sights[0].horizontalDistance.reset();
  sights[0].slopeDistance = std::hypot(d, 2.0);  // instrument 1.5 above P, target 1.5 above A: A is 2 m higher
  sights[0].zenith = 90 - std::atan2(2.0, d) * 180 / std::numbers::pi;
  sights[0].targetHeight = 1.5;
  const Result<Resection> result = Resect(SetupAt(kP, sights), known);
  ASSERT_TRUE(result.Ok()) << result.Error().Message(Lang::English);
  ASSERT_TRUE(result.Value().z);
  EXPECT_NEAR(*result.Value().z, 100, 1e-9);
}

}  // namespace
}  // namespace quorvane::survey

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "survey/traverse.h"
#include "survey_sights.h"

namespace quorvane::survey {
namespace {

using test_sights::kArcSecond;

struct Leg {
  double azimuth;  // degrees
  double length;
};

double Dms(int d, int m, double s) { return d + m / 60.0 + s / 3600.0; }

// A loop as the field book of a published example gives it: the legs' azimuths and lengths from
// the first station. Every set-up's circle reads azimuths (so the angle at each station is the
// difference of the two legs' azimuths), sights the previous and the next station, and measures the
// distance forward; the first also sights the reference point R due north of it.
std::vector<SetupInput> LoopFromLegs(const std::vector<std::string>& names, const std::vector<Leg>& legs) {
  std::vector<SetupInput> setups;
  const std::size_t m = names.size();
  for (std::size_t i = 0; i < m; ++i) {
    SetupInput setup;
    setup.station = names[i];
    setup.row = static_cast<int>(10 * (i + 1));
    const Leg& back = legs[(i + m - 1) % m];
    const Leg& fore = legs[i];
    if (i == 0) setup.sights.push_back({"R", 0.0, {}, {}, {}, 0, setup.row + 1});
    setup.sights.push_back({names[(i + m - 1) % m], std::fmod(back.azimuth + 180, 360), {}, {}, {}, 0, setup.row + 2});
    setup.sights.push_back({names[(i + 1) % m], fore.azimuth, {}, {}, fore.length, 0, setup.row + 3});
    setups.push_back(std::move(setup));
  }
  return setups;
}

const TraverseStation& Station(const Traverse& traverse, const std::string& name) {
  for (const TraverseStation& station : traverse.stations)
    if (station.name == name) return station;
  ADD_FAILURE() << "no station " << name;
  static const TraverseStation none;
  return none;
}

// Purdue University, ASM 215 "Traverse calculations" (engineering.purdue.edu/~asm215/topics/travcalc.html):
// a five-sided loop in feet with balanced azimuths, A at Y (north) 10000.00, X (east) 10000.00.
// Printed: misclosure in latitude -0.71 and departure +0.53, total length 2466.05, precision 1/2771,
// and the compass-rule coordinates below. Its latitudes and departures are rounded to 0.01 before
// they are summed, so its misclosure may differ from the exact one by up to 0.03.
const std::vector<std::string> kPurdueNames = {"A", "B", "C", "D", "E"};
const std::vector<Leg> kPurdueLegs = {{Dms(26, 10, 0), 285.10},
                                      {Dms(104, 35, 0), 610.45},
                                      {Dms(195, 30, 0), 720.48},
                                      {Dms(358, 18, 0), 203.00},
                                      {Dms(306, 54, 0), 647.02}};
const std::vector<KnownPoint> kPurdueKnown = {{"A", 10000.00, 10000.00, 0, false}, {"R", 11000.00, 10000.00, 0, false}};

TEST(Traverse, PublishedLoopReproducesTheCompassRuleCoordinates) {
  const Result<Traverse> result =
      ComputeTraverse(LoopFromLegs(kPurdueNames, kPurdueLegs), kPurdueKnown, TraverseKind::Loop);
  ASSERT_TRUE(result.Ok()) << result.Error().Message(Lang::English);
  const Traverse& traverse = result.Value();
  EXPECT_NEAR(traverse.angularMisclosureSeconds, 0, 1e-6);
  EXPECT_NEAR(traverse.misclosureN, -0.71, 0.03);
  EXPECT_NEAR(traverse.misclosureE, 0.53, 0.03);
  EXPECT_NEAR(traverse.length, 2466.05, 0.005);
  ASSERT_TRUE(traverse.precisionRatio);
  EXPECT_NEAR(*traverse.precisionRatio, 2771, 2771 * 0.02);
  struct Printed {
    const char* name;
    double n, e;
  };
  const Printed printed[] = {{"A", 10000.00, 10000.00},
                             {"B", 10255.96, 10125.66},
                             {"C", 10102.44, 10716.31},
                             {"D", 9408.37, 10523.62},
                             {"E", 9611.34, 10517.55}};
  for (const Printed& p : printed) {
    SCOPED_TRACE(p.name);
    EXPECT_NEAR(Station(traverse, p.name).n, p.n, 0.015);
    EXPECT_NEAR(Station(traverse, p.name).e, p.e, 0.015);
  }
  EXPECT_TRUE(traverse.exteriorAngles);
  EXPECT_TRUE(traverse.warnings.empty());
}

// "Compass rule: adjustment of bearing and distance of a closed traverse" (Scribd document
// 493615208): AB 80.40 N 76°00' E, BC 46.30 S 36°00' E, CD 72.80 S 61°00' W, DA 68.00 N 38°00' W;
// printed: sums of latitudes +0.285 and departures -0.311, perimeter 267.5, and per line the
// latitude corrections -0.0857, -0.0493, -0.0776, -0.0724 and departure corrections +0.0935,
// +0.0538, +0.0846, +0.0791 (its latitudes and departures rounded to 0.001 first).
TEST(Traverse, PublishedCorrectionsPerLineFollowTheLengths) {
  const std::vector<Leg> legs = {{76, 80.40}, {144, 46.30}, {241, 72.80}, {322, 68.00}};
  const std::vector<KnownPoint> known = {{"A", 500, 500, 0, false}, {"R", 900, 500, 0, false}};
  const Result<Traverse> result = ComputeTraverse(LoopFromLegs({"A", "B", "C", "D"}, legs), known, TraverseKind::Loop);
  ASSERT_TRUE(result.Ok()) << result.Error().Message(Lang::English);
  const Traverse& traverse = result.Value();
  EXPECT_NEAR(traverse.misclosureN, 0.285, 0.002);
  EXPECT_NEAR(traverse.misclosureE, -0.311, 0.002);
  EXPECT_NEAR(traverse.length, 267.5, 1e-9);
  const double latitude[] = {-0.0857, -0.0493, -0.0776, -0.0724};
  const double departure[] = {0.0935, 0.0538, 0.0846, 0.0791};
  double n = 0;
  double e = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The correction of line i is what the compass rule adds between its two stations.
    const TraverseStation& to = traverse.stations[(i + 1) % 4];
    const double cn = (i == 3 ? -traverse.misclosureN : to.correctionN) - n;
    const double ce = (i == 3 ? -traverse.misclosureE : to.correctionE) - e;
    EXPECT_NEAR(cn, latitude[i], 0.0006);
    EXPECT_NEAR(ce, departure[i], 0.0006);
    n += cn;
    e += ce;
  }
  EXPECT_EQ(traverse.stations.front().correctionN, 0);
}

// An error of the same size in every angle is the angular misclosure the equal correction removes
// whole; run the other way round the same loop measures interior instead of exterior angles.
TEST(Traverse, AngularMisclosureIsCorrectedEquallyAndInteriorOrExteriorIsFound) {
  const Result<Traverse> base =
      ComputeTraverse(LoopFromLegs(kPurdueNames, kPurdueLegs), kPurdueKnown, TraverseKind::Loop);
  ASSERT_TRUE(base.Ok());

  // 6" more in every angle: the foresights turned, except at A, whose backsight turns back instead
  // so that its orientation on R stays as it was.
  std::vector<SetupInput> turned = LoopFromLegs(kPurdueNames, kPurdueLegs);
  for (std::size_t i = 0; i < turned.size(); ++i) {
    SightInput& sight = i == 0 ? turned[i].sights[1] : turned[i].sights.back();
    *sight.horizontal += (i == 0 ? -6 : 6) * kArcSecond;
  }
  const Result<Traverse> result = ComputeTraverse(turned, kPurdueKnown, TraverseKind::Loop);
  ASSERT_TRUE(result.Ok());
  EXPECT_NEAR(result.Value().angularMisclosureSeconds, 30, 1e-6);
  EXPECT_NEAR(result.Value().angleCorrectionSeconds, -6, 1e-6);
  for (std::size_t i = 0; i < kPurdueNames.size(); ++i) {
    EXPECT_NEAR(result.Value().stations[i].n, base.Value().stations[i].n, 1e-6);
    EXPECT_NEAR(result.Value().stations[i].e, base.Value().stations[i].e, 1e-6);
  }

  // The same figure traversed A, E, D, C, B: its angles to the right are now the interior ones.
  const std::vector<Leg> backwards = {{Dms(126, 54, 0), 647.02},
                                      {Dms(178, 18, 0), 203.00},
                                      {Dms(15, 30, 0), 720.48},
                                      {Dms(284, 35, 0), 610.45},
                                      {Dms(206, 10, 0), 285.10}};
  const Result<Traverse> interior =
      ComputeTraverse(LoopFromLegs({"A", "E", "D", "C", "B"}, backwards), kPurdueKnown, TraverseKind::Loop);
  ASSERT_TRUE(interior.Ok()) << interior.Error().Message(Lang::English);
  EXPECT_FALSE(interior.Value().exteriorAngles);
  EXPECT_NEAR(interior.Value().angularMisclosureSeconds, 0, 1e-6);
  EXPECT_NEAR(Station(interior.Value(), "C").n, Station(base.Value(), "C").n, 0.01);
  EXPECT_NEAR(Station(interior.Value(), "C").e, Station(base.Value(), "C").e, 0.01);
}

// Angles are read modulo a full circle, so a misclosure is one within a half circle: a foresight
// at C read 200 degrees off closes the Purdue loop 160 degrees short, never 200 degrees over.
TEST(Traverse, AngularMisclosureStaysWithinAHalfCircle) {
  std::vector<SetupInput> blunder = LoopFromLegs(kPurdueNames, kPurdueLegs);
  *blunder[2].sights.back().horizontal += 200;
  const Result<Traverse> result = ComputeTraverse(blunder, kPurdueKnown, TraverseKind::Loop);
  ASSERT_TRUE(result.Ok()) << result.Error().Message(Lang::English);
  EXPECT_NEAR(result.Value().angularMisclosureSeconds, -160 * 3600.0, 1e-6);
  EXPECT_NEAR(result.Value().angleCorrectionSeconds, 32 * 3600.0, 1e-6);
}

// Face two sights and a repeated distance are meaned before the angles are formed.
TEST(Traverse, FacePairsAndRepeatedDistancesAreMeanedFirst) {
  const Result<Traverse> base =
      ComputeTraverse(LoopFromLegs(kPurdueNames, kPurdueLegs), kPurdueKnown, TraverseKind::Loop);
  std::vector<SetupInput> paired = LoopFromLegs(kPurdueNames, kPurdueLegs);
  for (SetupInput& setup : paired) {
    std::vector<SightInput> sights;
    for (SightInput sight : setup.sights) {
      SightInput faceOne = sight;
      SightInput faceTwo = sight;
      faceOne.horizontal = *sight.horizontal + 4 * kArcSecond;
      faceOne.zenith = 90;
      faceTwo.horizontal = std::fmod(*sight.horizontal + 180, 360) - 4 * kArcSecond;
      faceTwo.zenith = 270;
      if (sight.horizontalDistance) {
        faceOne.horizontalDistance = *sight.horizontalDistance + 0.004;
        faceTwo.horizontalDistance = *sight.horizontalDistance - 0.004;
      }
      sights.push_back(faceOne);
      sights.push_back(faceTwo);
    }
    setup.sights = sights;
  }
  const Result<Traverse> meaned = ComputeTraverse(paired, kPurdueKnown, TraverseKind::Loop);
  ASSERT_TRUE(meaned.Ok()) << meaned.Error().Message(Lang::English);
  for (std::size_t i = 0; i < kPurdueNames.size(); ++i) {
    EXPECT_NEAR(meaned.Value().stations[i].n, base.Value().stations[i].n, 1e-6);
    EXPECT_NEAR(meaned.Value().stations[i].e, base.Value().stations[i].e, 1e-6);
  }
  EXPECT_NEAR(meaned.Value().length, base.Value().length, 1e-9);
}

// The crew set up on A again at the end to close the loop: that set-up joins A's first one. Without
// a known point to sight from A the circle is taken as oriented, and the report says so.
TEST(Traverse, ClosingSetupOnTheFirstStationAndACircleTakenAsOriented) {
  const Result<Traverse> base =
      ComputeTraverse(LoopFromLegs(kPurdueNames, kPurdueLegs), kPurdueKnown, TraverseKind::Loop);
  std::vector<SetupInput> setups = LoopFromLegs(kPurdueNames, kPurdueLegs);
  SetupInput again = setups.front();
  again.row = 99;
  again.sights.erase(again.sights.begin());  // only E and B again
  setups.push_back(again);
  const Result<Traverse> closed = ComputeTraverse(setups, kPurdueKnown, TraverseKind::Loop);
  ASSERT_TRUE(closed.Ok()) << closed.Error().Message(Lang::English);
  ASSERT_EQ(closed.Value().stations.size(), 5u);
  EXPECT_NEAR(closed.Value().stations[2].n, base.Value().stations[2].n, 1e-9);

  std::vector<SetupInput> unoriented = LoopFromLegs(kPurdueNames, kPurdueLegs);
  unoriented.front().sights.erase(unoriented.front().sights.begin());  // no sight of R
  const std::vector<KnownPoint> start = {{"A", 10000, 10000, 0, false}};
  const Result<Traverse> circle = ComputeTraverse(unoriented, start, TraverseKind::Loop);
  ASSERT_TRUE(circle.Ok());
  EXPECT_NEAR(circle.Value().stations[2].n, base.Value().stations[2].n, 1e-9);
  ASSERT_EQ(circle.Value().warnings.size(), 1u);
  EXPECT_EQ(circle.Value().warnings[0].what.id, TextId::TraverseNoOrientationAssumed);

  // A second station of the loop that is itself known orients it as well as R does.
  const double ab = Dms(26, 10, 0) * std::numbers::pi / 180;
  const std::vector<KnownPoint> twoKnown = {
      {"A", 10000, 10000, 0, false}, {"B", 10000 + 285.10 * std::cos(ab), 10000 + 285.10 * std::sin(ab), 0, false}};
  const Result<Traverse> onB = ComputeTraverse(unoriented, twoKnown, TraverseKind::Loop);
  ASSERT_TRUE(onB.Ok());
  EXPECT_TRUE(onB.Value().warnings.empty());
  EXPECT_NEAR(onB.Value().stations[2].e, base.Value().stations[2].e, 1e-6);
}

// A link from K1 (oriented on Q1) to K2 (closing on Q2) through P1 and P2, observed from its true
// coordinates; then the last angle is 20" too large and one distance 0.05 m too long.
struct LinkFixture {
  test_sights::Place q1{"Q1", 2000, 1000}, k1{"K1", 1000, 1000}, p1{"P1", 1100, 1300}, p2{"P2", 1050, 1650},
      k2{"K2", 1200, 1900}, q2{"Q2", 1800, 2400};
  std::vector<KnownPoint> known = {
      test_sights::Known(q1), test_sights::Known(k1), {"K2", 1200, 1900, 50, true}, test_sights::Known(q2)};

  std::vector<SetupInput> Setups() const {
    using test_sights::SightOf;
    const test_sights::Place chain[] = {q1, k1, p1, p2, k2, q2};
    std::vector<SetupInput> setups;
    for (int i = 1; i <= 4; ++i) {
      SetupInput setup{chain[i].name, 0, 100 * i, {}};
      const double zero = 17.5 * i;  // every circle set differently
      setup.sights.push_back(SightOf(chain[i], chain[i - 1], zero, i > 1, 100 * i + 1));
      setup.sights.push_back(SightOf(chain[i], chain[i + 1], zero, i < 4, 100 * i + 2));
      setups.push_back(setup);
    }
    return setups;
  }
};

TEST(Traverse, LinkClosesOnItsKnownEndAndDirection) {
  const LinkFixture link;
  const Result<Traverse> exact = ComputeTraverse(link.Setups(), link.known, TraverseKind::Link);
  ASSERT_TRUE(exact.Ok()) << exact.Error().Message(Lang::English);
  EXPECT_NEAR(exact.Value().angularMisclosureSeconds, 0, 1e-6);
  EXPECT_NEAR(exact.Value().misclosure, 0, 1e-9);
  EXPECT_FALSE(exact.Value().precisionRatio.has_value() && *exact.Value().precisionRatio < 1e9);
  EXPECT_NEAR(Station(exact.Value(), "P2").n, 1050, 1e-9);

  // 20" too much in the closing angle at K2: a quarter comes off every angle.
  std::vector<SetupInput> turned = link.Setups();
  *turned[3].sights[1].horizontal += 20 * kArcSecond;
  const Result<Traverse> angular = ComputeTraverse(turned, link.known, TraverseKind::Link);
  ASSERT_TRUE(angular.Ok());
  EXPECT_NEAR(angular.Value().angularMisclosureSeconds, 20, 1e-6);
  EXPECT_NEAR(angular.Value().angleCorrectionSeconds, -5, 1e-6);

  // P1-P2 measured 5 cm long from both ends: the misclosure lies along that line, and the compass
  // rule gives P1 its share by the length run to it.
  std::vector<SetupInput> stretched = link.Setups();
  *stretched[1].sights[1].horizontalDistance += 0.05;
  *stretched[2].sights[0].horizontalDistance += 0.05;
  const Result<Traverse> result = ComputeTraverse(stretched, link.known, TraverseKind::Link);
  ASSERT_TRUE(result.Ok());
  const Traverse& traverse = result.Value();
  EXPECT_NEAR(traverse.angularMisclosureSeconds, 0, 1e-6);
  const double along = std::hypot(50, 350);
  EXPECT_NEAR(traverse.misclosureN, 0.05 * -50 / along, 1e-9);
  EXPECT_NEAR(traverse.misclosureE, 0.05 * 350 / along, 1e-9);
  EXPECT_NEAR(traverse.misclosure, 0.05, 1e-9);
  EXPECT_NEAR(*traverse.precisionRatio, traverse.length / 0.05, 1e-3);
  EXPECT_EQ(traverse.stations.back().n, 1200);
  EXPECT_EQ(traverse.stations.back().e, 1900);
  EXPECT_EQ(traverse.stations.front().correctionN, 0);
  const double share = std::hypot(100, 300) / traverse.length;
  EXPECT_NEAR(Station(traverse, "P1").correctionN, -traverse.misclosureN * share, 1e-9);
  EXPECT_NEAR(Station(traverse, "P1").correctionE, -traverse.misclosureE * share, 1e-9);
  EXPECT_NEAR(Station(traverse, "P1").n, 1100 - traverse.misclosureN * share, 1e-9);
}

// Heights: K1 at 0 of a link whose legs rise 1, 2 and -1.5 m to K2 known at 50 m... observed as
// if K2 were at 1.6 m, so 0.1 m is spread in proportion to the length run.
TEST(Traverse, HeightMisclosureFollowsTheLengthAndSideShotsUseTheAdjustedStations) {
  LinkFixture link;
  link.known[1] = {"K1", 1000, 1000, 0, true};
  link.known[2] = {"K2", 1200, 1900, 1.4, true};
  std::vector<SetupInput> setups = link.Setups();
  const double rises[] = {1, 2, -1.5};
  for (int i = 0; i < 3; ++i) {
    SightInput& fore = setups[static_cast<std::size_t>(i)].sights[1];
    const double d = *fore.horizontalDistance;
    fore.zenith = 90 - std::atan2(rises[i], d) * 180 / std::numbers::pi;
    fore.slopeDistance = std::hypot(d, rises[i]);
  }
  // A side shot from P2: 30 m due east of it, 2 m up, with the circle zero of set-up 3.
  SightInput shot;
  shot.target = "S1";
  shot.row = 350;
  shot.horizontal = 90 - 17.5 * 3;
  shot.zenith = 90 - std::atan2(2, 30) * 180 / std::numbers::pi;
  shot.slopeDistance = std::hypot(30, 2);
  setups[2].sights.push_back(shot);
  SightInput blind{"S2", 10.0, {}, {}, {}, 0, 351};
  setups[2].sights.push_back(blind);

  const Result<Traverse> result = ComputeTraverse(setups, link.known, TraverseKind::Link);
  ASSERT_TRUE(result.Ok()) << result.Error().Message(Lang::English);
  const Traverse& traverse = result.Value();
  ASSERT_TRUE(traverse.heightMisclosure);
  EXPECT_NEAR(*traverse.heightMisclosure, 0.1, 1e-9);
  const double run = std::hypot(100, 300) + std::hypot(50, 350);
  ASSERT_TRUE(Station(traverse, "P2").z);
  EXPECT_NEAR(*Station(traverse, "P2").z, 3 - 0.1 * run / traverse.length, 1e-9);
  EXPECT_NEAR(*traverse.stations.back().z, 1.4, 1e-9);

  ASSERT_EQ(traverse.points.size(), 1u);
  const TraversePoint& point = traverse.points[0];
  EXPECT_EQ(point.name, "S1");
  EXPECT_EQ(point.station, "P2");
  EXPECT_NEAR(point.n, Station(traverse, "P2").n, 1e-6);
  EXPECT_NEAR(point.e, Station(traverse, "P2").e + 30, 1e-6);
  ASSERT_TRUE(point.z);
  EXPECT_NEAR(*point.z, *Station(traverse, "P2").z + 2, 1e-9);
  ASSERT_EQ(traverse.warnings.size(), 1u);
  EXPECT_EQ(traverse.warnings[0].row, 351);
  EXPECT_EQ(traverse.warnings[0].what.id, TextId::TraverseShotSkipped);
}

TEST(Traverse, DegenerateChainsFailWithTheirReason) {
  struct Case {
    const char* what;
    TextId expected;
  };
  std::vector<SetupInput> open = LoopFromLegs(kPurdueNames, kPurdueLegs);
  open.back().sights.pop_back();  // E never sights A again
  const Result<Traverse> notClosed = ComputeTraverse(open, kPurdueKnown, TraverseKind::Loop);
  ASSERT_FALSE(notClosed.Ok());
  EXPECT_EQ(notClosed.Error().id, TextId::TraverseNotClosed);
  EXPECT_EQ(notClosed.Error().Arg(), "A");
  EXPECT_EQ(notClosed.Error().line, 50);

  std::vector<SetupInput> two = LoopFromLegs(kPurdueNames, kPurdueLegs);
  two.resize(2);
  EXPECT_EQ(ComputeTraverse(two, kPurdueKnown, TraverseKind::Loop).Error().id, TextId::TraverseTooFew);

  const std::vector<KnownPoint> elsewhere = {{"R", 11000, 10000, 0, false}};
  const Result<Traverse> unknownStart =
      ComputeTraverse(LoopFromLegs(kPurdueNames, kPurdueLegs), elsewhere, TraverseKind::Loop);
  EXPECT_EQ(unknownStart.Error().id, TextId::TraverseNoCoordinates);
  EXPECT_EQ(unknownStart.Error().Arg(), "A");

  std::vector<SetupInput> noDistance = LoopFromLegs(kPurdueNames, kPurdueLegs);
  noDistance[2].sights.back().horizontalDistance.reset();
  const Result<Traverse> gap = ComputeTraverse(noDistance, kPurdueKnown, TraverseKind::Loop);
  EXPECT_EQ(gap.Error().id, TextId::TraverseNoDistance);
  EXPECT_EQ(gap.Error().Arg(), "C-D");

  const LinkFixture link;
  std::vector<SetupInput> unoriented = link.Setups();
  unoriented.back().sights.pop_back();  // K2 does not sight Q2
  const Result<Traverse> noClosingDirection = ComputeTraverse(unoriented, link.known, TraverseKind::Link);
  EXPECT_EQ(noClosingDirection.Error().id, TextId::TraverseNoOrientation);
  EXPECT_EQ(noClosingDirection.Error().Arg(), "K2");
}

TEST(Traverse, ReportCarriesTheKeysWithPointDecimals) {
  const Result<Traverse> result =
      ComputeTraverse(LoopFromLegs(kPurdueNames, kPurdueLegs), kPurdueKnown, TraverseKind::Loop);
  ASSERT_TRUE(result.Ok());
  Traverse traverse = result.Value();
  traverse.warnings.push_back({7, TextId::TraverseShotSkipped, {"X9"}});
  const std::string json = TraverseReportJson(traverse, Lang::English);
  for (const char* key :
       {"\"stations\": [", "\"name\": \"B\"", "\"correction_n\": ", "\"correction_e\": ",
        "\"angular_misclosure_seconds\": 0.0", "\"misclosure_n\": -0.7", "\"misclosure_e\": 0.5", "\"misclosure\": 0.8",
        "\"length\": 2466.0500", "\"precision_ratio\": 27", "\"height_misclosure\": null", "\"points\": []",
        "{\"row\": 7, \"text\": \"X9: no position (a direction and a distance are needed)\"}"}) {
    EXPECT_NE(json.find(key), std::string::npos) << key << "\n" << json;
  }
}

}  // namespace
}  // namespace quorvane::survey

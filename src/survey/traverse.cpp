#include "survey/traverse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "survey/angles.h"
#include "survey/json_writer.h"

namespace quorvane::survey {

namespace {

constexpr double kRadians = std::numbers::pi / 180;

const KnownPoint* FindKnown(std::span<const KnownPoint> known, const std::string& name) {
  const auto it = std::find_if(known.begin(), known.end(), [&](const KnownPoint& k) { return k.name == name; });
  return it == known.end() ? nullptr : &*it;
}

struct Station {
  SetupInput setup;
  std::vector<MeanSight> sights;
  const MeanSight* Find(const std::string& target) const {
    for (const MeanSight& sight : sights) {
      if (sight.target == target) return &sight;
    }
    return nullptr;
  }
};

Failure Fail(TextId id, std::string arg, int row) { return Failure{id, std::move(arg), {}, row}; }

// The first sight with a direction to a known point that is none of `exclude`: the set-up's reference.
const MeanSight* Reference(const Station& station, std::span<const KnownPoint> known,
                           std::initializer_list<const std::string*> exclude) {
  for (const MeanSight& sight : station.sights) {
    if (!sight.direction || sight.target == station.setup.station || !FindKnown(known, sight.target)) continue;
    if (std::none_of(exclude.begin(), exclude.end(), [&](const std::string* name) { return *name == sight.target; })) {
      return &sight;
    }
  }
  return nullptr;
}

}  // namespace

Result<Traverse> ComputeTraverse(std::span<const SetupInput> setups, std::span<const KnownPoint> known,
                                 TraverseKind kind) {
  const bool loop = kind == TraverseKind::Loop;
  std::vector<Station> stations;
  for (const SetupInput& setup : setups) stations.push_back({setup, {}});
  if (loop && stations.size() > 1 && stations.back().setup.station == stations.front().setup.station) {
    auto& first = stations.front().setup.sights;
    first.insert(first.end(), stations.back().setup.sights.begin(), stations.back().setup.sights.end());
    stations.pop_back();
  }
  const std::size_t m = stations.size();
  const std::size_t minimum = loop ? 3 : 2;
  if (m < minimum) return Fail(TextId::TraverseTooFew, std::to_string(minimum), 0);
  for (Station& station : stations) station.sights = MeanSights(station.setup);

  auto name = [&](std::size_t i) -> const std::string& { return stations[i % m].setup.station; };
  const KnownPoint* start = FindKnown(known, name(0));
  if (!start) return Fail(TextId::TraverseNoCoordinates, name(0), stations[0].setup.row);
  const KnownPoint* end = loop ? start : FindKnown(known, name(m - 1));
  if (!end) return Fail(TextId::TraverseNoCoordinates, name(m - 1), stations[m - 1].setup.row);

  Traverse result;
  result.kind = kind;

  // The direction a set-up observed to a target, or the failure naming both.
  auto direction = [&](std::size_t i, const std::string& target) -> Result<double> {
    const MeanSight* sight = stations[i].Find(target);
    if (!sight || !sight->direction) {
      if (loop && i + 1 == m && target == name(0))
        return Fail(TextId::TraverseNotClosed, name(0), stations[i].setup.row);
      if (loop && i == 0 && target == name(m - 1))
        return Fail(TextId::TraverseNotClosed, name(0), stations[i].setup.row);
      return Failure{TextId::TraverseNoDirection, name(i) + "-" + target, {}, stations[i].setup.row};
    }
    return *sight->direction;
  };

  // The angle at every station, foresight minus backsight, and the azimuth the first leg starts from.
  std::vector<double> angles(m);
  std::vector<std::string> backsights(m);
  double startAzimuth = 0;  // of the backsight line at the first station
  const MeanSight* closingReference = nullptr;
  for (std::size_t i = 0; i < m; ++i) {
    std::string back;
    std::string fore;
    if (loop) {
      back = name(i + m - 1);
      fore = name(i + 1);
    } else {
      if (i == 0) {
        const MeanSight* reference = Reference(stations[0], known, {&name(1)});
        if (!reference) return Fail(TextId::TraverseNoOrientation, name(0), stations[0].setup.row);
        back = reference->target;
        const KnownPoint* point = FindKnown(known, back);
        startAzimuth = AzimuthDegrees(start->n, start->e, point->n, point->e);
      } else {
        back = name(i - 1);
      }
      if (i + 1 == m) {
        closingReference = Reference(stations[i], known, {&name(i - 1)});
        if (!closingReference) return Fail(TextId::TraverseNoOrientation, name(i), stations[i].setup.row);
        fore = closingReference->target;
      } else {
        fore = name(i + 1);
      }
    }
    const Result<double> backDirection = direction(i, back);
    const Result<double> foreDirection = direction(i, fore);
    if (!backDirection) return backDirection.Error();
    if (!foreDirection) return foreDirection.Error();
    angles[i] = NormalizeDegrees(foreDirection.Value() - backDirection.Value());
    backsights[i] = back;
  }

  // The first leg's azimuth: a loop is oriented by the first known point its first set-up sights
  // (the angle from it to the second station; the second station itself, when known, gives its
  // own azimuth), else by the circle as read.
  double firstLeg = 0;
  if (loop) {
    if (const MeanSight* reference = Reference(stations[0], known, {})) {
      const KnownPoint* point = FindKnown(known, reference->target);
      firstLeg = AzimuthDegrees(start->n, start->e, point->n, point->e) +
                 (*stations[0].Find(name(1))->direction - *reference->direction);
    } else {
      firstLeg = *stations[0].Find(name(1))->direction;
      result.warnings.push_back(WarningAt(stations[0].setup.row, TextId::TraverseNoOrientationAssumed, {name(0)}));
    }
  }

  double sum = 0;
  for (const double angle : angles) sum += angle;
  const double n = static_cast<double>(m);
  double misclosure = 0;
  if (loop) {
    // Angles to the right of a loop run anticlockwise are its interior angles, of one run clockwise
    // its exterior ones: the sum tells which.
    const double interior = (n - 2) * 180;
    const double exterior = (n + 2) * 180;
    result.exteriorAngles = std::abs(sum - exterior) < std::abs(sum - interior);
    // Angles are read modulo a full circle: a sum a turn away is no misclosure of 360 degrees.
    misclosure = SignedDegrees(sum - (result.exteriorAngles ? exterior : interior));
  } else {
    const KnownPoint* closing = FindKnown(known, closingReference->target);
    const double known = AzimuthDegrees(end->n, end->e, closing->n, closing->e);
    misclosure = SignedDegrees(startAzimuth + sum - (n - 1) * 180 - known);
  }
  const double correction = -misclosure / n;
  result.angles = static_cast<int>(m);
  result.angularMisclosureSeconds = misclosure * 3600;
  result.angleCorrectionSeconds = correction * 3600;

  // Azimuths and lengths of the legs.
  const std::size_t legs = loop ? m : m - 1;
  std::vector<double> azimuths(legs);
  std::vector<double> lengths(legs);
  std::vector<std::optional<double>> rises(legs);
  double azimuth = loop ? firstLeg : startAzimuth + angles[0] + correction;
  bool anyRise = false;
  for (std::size_t leg = 0; leg < legs; ++leg) {
    if (leg > 0) azimuth += 180 + angles[leg] + correction;
    azimuths[leg] = NormalizeDegrees(azimuth);
    const MeanSight* forward = stations[leg].Find(name(leg + 1));
    const MeanSight* backward = stations[(leg + 1) % m].Find(name(leg));
    double total = 0;
    int count = 0;
    for (const MeanSight* sight : {forward, backward}) {
      if (sight && sight->horizontalDistance) {
        total += *sight->horizontalDistance * sight->distances;
        count += sight->distances;
      }
    }
    if (count == 0) {
      return Failure{TextId::TraverseNoDistance, name(leg) + "-" + name(leg + 1), {}, stations[leg].setup.row};
    }
    lengths[leg] = total / count;
    double rise = 0;
    int ends = 0;
    if (forward && forward->heightDifference) {
      rise += *forward->heightDifference;
      ++ends;
    }
    if (backward && backward->heightDifference) {
      rise -= *backward->heightDifference;
      ++ends;
    }
    if (ends) {
      rises[leg] = rise / ends;
      anyRise = true;
    }
  }

  double length = 0;
  double sumN = 0;
  double sumE = 0;
  for (std::size_t leg = 0; leg < legs; ++leg) {
    length += lengths[leg];
    sumN += lengths[leg] * std::cos(azimuths[leg] * kRadians);
    sumE += lengths[leg] * std::sin(azimuths[leg] * kRadians);
  }
  result.length = length;
  result.misclosureN = start->n + sumN - end->n;
  result.misclosureE = start->e + sumE - end->e;
  result.misclosure = std::hypot(result.misclosureN, result.misclosureE);
  if (result.misclosure > 0) result.precisionRatio = length / result.misclosure;

  const bool heights = anyRise && start->hasZ && end->hasZ &&
                       std::all_of(rises.begin(), rises.end(), [](const auto& r) { return r.has_value(); });
  if (anyRise && !heights) {
    std::size_t leg = 0;
    while (leg < legs && rises[leg]) ++leg;
    if (leg == legs) leg = 0;
    result.warnings.push_back(
        WarningAt(stations[leg].setup.row, TextId::TraverseNoHeights, {name(leg), name(leg + 1)}));
  }
  double riseSum = 0;
  if (heights) {
    for (const auto& rise : rises) riseSum += *rise;
    result.heightMisclosure = start->z + riseSum - end->z;
  }

  // The compass rule: each station moves by the misclosure in proportion to the length run to it.
  double run = 0;
  double n0 = start->n;
  double e0 = start->e;
  double z0 = start->z;
  for (std::size_t i = 0; i < m; ++i) {
    TraverseStation station;
    station.name = name(i);
    station.row = stations[i].setup.row;
    station.angleDegrees = angles[i];
    const double share = length > 0 ? run / length : 0;
    station.correctionN = -result.misclosureN * share;
    station.correctionE = -result.misclosureE * share;
    station.n = n0 + station.correctionN;
    station.e = e0 + station.correctionE;
    if (heights) {
      station.correctionZ = -*result.heightMisclosure * share;
      station.z = z0 + *station.correctionZ;
    }
    result.stations.push_back(std::move(station));
    if (i < legs) {
      n0 += lengths[i] * std::cos(azimuths[i] * kRadians);
      e0 += lengths[i] * std::sin(azimuths[i] * kRadians);
      if (heights) z0 += *rises[i];
      run += lengths[i];
    }
  }
  // A link's last station comes out at its known coordinates up to rounding; keep them exact.
  if (!loop) {
    result.stations.back().n = end->n;
    result.stations.back().e = end->e;
    if (heights) result.stations.back().z = end->z;
  }

  // Side shots from the adjusted stations, each set-up oriented on its backsight's adjusted position.
  auto position = [&](const std::string& target) -> std::optional<std::pair<double, double>> {
    for (const TraverseStation& s : result.stations) {
      if (s.name == target) return std::pair{s.n, s.e};
    }
    if (const KnownPoint* k = FindKnown(known, target)) return std::pair{k->n, k->e};
    return std::nullopt;
  };
  for (std::size_t i = 0; i < m; ++i) {
    const TraverseStation& at = result.stations[i];
    const auto back = position(backsights[i]);
    const double orientation =
        AzimuthDegrees(at.n, at.e, back->first, back->second) - *stations[i].Find(backsights[i])->direction;
    for (const MeanSight& sight : stations[i].sights) {
      if (position(sight.target) || sight.target == at.name) continue;
      if (!sight.direction || !sight.horizontalDistance) {
        result.warnings.push_back(WarningAt(sight.row, TextId::TraverseShotSkipped, {sight.target}));
        continue;
      }
      const double az = (*sight.direction + orientation) * kRadians;
      TraversePoint point{sight.target,
                          sight.row,
                          at.name,
                          at.n + *sight.horizontalDistance * std::cos(az),
                          at.e + *sight.horizontalDistance * std::sin(az),
                          {}};
      if (at.z && sight.heightDifference) point.z = *at.z + *sight.heightDifference;
      result.points.push_back(std::move(point));
    }
  }
  std::stable_sort(result.warnings.begin(), result.warnings.end(),
                   [](const Warning& a, const Warning& b) { return a.row < b.row; });
  return result;
}

std::string TraverseReportJson(const Traverse& traverse, Lang lang, const ToUtf8& cellsToUtf8, LengthUnit output) {
  const ToUtf8 toUtf8 = cellsToUtf8 ? cellsToUtf8 : [](std::string_view cells) { return std::string(cells); };
  std::string out;
  {
    json::Members report(out, ",\n ");
    json::AppendUnits(report, output);
    report.String("type", traverse.kind == TraverseKind::Loop ? "loop" : "link");
    json::AppendList(report.Key("stations"), traverse.stations, [&](std::string& to, const TraverseStation& s) {
      json::Members members(to);
      members.String("name", toUtf8(s.name));
      members.Integer("row", s.row);
      members.Number("N", s.n, 4);
      members.Number("E", s.e, 4);
      members.Number("Z", s.z, 4);
      members.Number("correction_n", s.correctionN, 4);
      members.Number("correction_e", s.correctionE, 4);
      members.Number("correction_z", s.correctionZ, 4);
      members.String("angle", FormatDms(s.angleDegrees, 1));
    });
    report.Integer("angles", traverse.angles);
    report.Number("angular_misclosure_seconds", traverse.angularMisclosureSeconds, 1);
    report.Number("angle_correction_seconds", traverse.angleCorrectionSeconds, 2);
    report.Number("misclosure_n", traverse.misclosureN, 4);
    report.Number("misclosure_e", traverse.misclosureE, 4);
    report.Number("misclosure", traverse.misclosure, 4);
    report.Number("length", traverse.length, 4);
    report.Number("precision_ratio", traverse.precisionRatio, 0);
    report.Number("height_misclosure", traverse.heightMisclosure, 4);
    json::AppendList(report.Key("points"), traverse.points, [&](std::string& to, const TraversePoint& p) {
      json::Members members(to);
      members.String("name", toUtf8(p.name));
      members.Integer("row", p.row);
      members.String("station", toUtf8(p.station));
      members.Number("N", p.n, 4);
      members.Number("E", p.e, 4);
      members.Number("Z", p.z, 4);
    });
    json::AppendWarnings(report.Key("warnings"), traverse.warnings, lang, toUtf8);
  }
  out += '\n';
  return out;
}

}  // namespace quorvane::survey

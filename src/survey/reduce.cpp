#include "survey/reduce.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <utility>

#include "model/table_ops.h"
#include "model/text_formats.h"

namespace quorvane::survey {
namespace {

constexpr double kEarthRadius = 6371000.0;
// A station whose recorded coordinates differ from the control list by more than this is named.
constexpr double kStationTolerance = 0.001;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The angle brought into (-180, 180].
double SignedDegrees(double degrees) {
  const double value = NormalizeDegrees(degrees);
  return value > 180.0 ? value - 360.0 : value;
}

enum class Record { None, Station, Backsight, Coordinates, Angles, AnglesDistance, Other };

// Tags are compared by their first two bytes, as the export picks its
// records, so padded ("STA     ") and bare tags read alike.
Record RecordAt(const Table& job, int row) {
  const std::string_view tag = TrimBlanks(job.Cell(1, row));
  if (tag.empty()) return Record::None;
  const std::string_view head = tag.substr(0, 2);
  if (head == "ST") return Record::Station;
  if (head == "SS") return Record::Backsight;
  if (head == "SC") return Record::Coordinates;
  if (head == "SA") return Record::Angles;
  if (head == "SD") return Record::AnglesDistance;
  return Record::Other;
}

std::string NameAt(const Table& job, int row) { return std::string(TrimBlanks(job.Cell(2, row))); }

// A height cell: empty is zero.
std::optional<double> HeightAt(const Table& job, int row) {
  const std::string_view text = TrimBlanks(job.Cell(3, row));
  if (text.empty()) return 0.0;
  const Result<double> value = ParseDouble(text);
  if (!value) return std::nullopt;
  return value.Value();
}

// The coordinates in the value row after `row`: "NEZ" holds N first, "ENZ" E first.
std::optional<KnownPoint> RecordedCoordinates(const Table& job, int row) {
  const int values = row + 1;
  if (values >= job.RowCount()) return std::nullopt;
  const std::string_view tag = TrimBlanks(job.Cell(1, values));
  if (tag != "NEZ" && tag != "ENZ") return std::nullopt;
  const bool northFirst = tag == "NEZ";
  const Result<double> n = ParseDouble(job.Cell(northFirst ? 2 : 3, values));
  const Result<double> e = ParseDouble(job.Cell(northFirst ? 3 : 2, values));
  if (!n || !e) return std::nullopt;
  KnownPoint point{NameAt(job, row), n.Value(), e.Value(), 0, false};
  if (const Result<double> z = ParseDouble(job.Cell(4, values))) {
    point.z = z.Value();
    point.hasZ = true;
  }
  return point;
}

struct Observation {
  std::string name;
  double ha = 0;  // face one after FaceOne
  double za = 0;
  double sd = 0;
  bool hasDistance = false;
  double targetHeight = 0;
};

// An observation record and its HV/HVD row, or the reason it cannot be read.
struct ObservationRead {
  std::optional<Observation> observation;
  Failure failure{TextId::SurveyBadNumber, ""};
  std::vector<std::string> args;
};

ObservationRead ReadObservation(const Table& job, int row, Record record) {
  ObservationRead read;
  Observation obs;
  obs.name = NameAt(job, row);
  const int values = row + 1;
  const std::string_view tag = values < job.RowCount() ? TrimBlanks(job.Cell(1, values)) : std::string_view();
  const bool withDistance = tag == "HVD";
  if (!(withDistance || (tag == "HV" && record == Record::Angles))) {
    read.failure.id = TextId::SurveyValueRowMissing;
    read.args = {obs.name, record == Record::Angles ? "HV" : "HVD"};
    return read;
  }
  for (auto [col, target] : {std::pair{2, &obs.ha}, std::pair{3, &obs.za}}) {
    const Result<double> angle = ParseDms(job.Cell(col, values));
    if (!angle) {
      read.failure = angle.Error();
      read.args = {angle.Error().arg};
      return read;
    }
    *target = angle.Value();
  }
  if (withDistance) {
    const Result<double> sd = ParseDouble(job.Cell(4, values));
    if (!sd) {
      read.args = {std::string(TrimBlanks(job.Cell(4, values)))};
      return read;
    }
    obs.sd = sd.Value();
    obs.hasDistance = true;
  }
  const std::optional<double> height = HeightAt(job, row);
  if (!height) {
    read.args = {std::string(TrimBlanks(job.Cell(3, row)))};
    return read;
  }
  obs.targetHeight = *height;
  // Face two: the zenith angle over 180°, the circle turned half round.
  if (obs.za > 180.0) {
    obs.za = 360.0 - obs.za;
    obs.ha = NormalizeDegrees(obs.ha - 180.0);
  }
  read.observation = std::move(obs);
  return read;
}

class Reducer {
 public:
  Reducer(const Table& job, std::span<const KnownPoint> control, const ReduceOptions& options)
      : job_(job), options_(options) {
    for (const KnownPoint& point : control) control_.insert_or_assign(point.name, point);
    // The job's own known points, the first record of a name counting; the control list overrides them.
    for (int row = 1; row < job.RowCount(); row += 2) {
      const Record record = RecordAt(job, row);
      if (record != Record::Station && record != Record::Backsight && record != Record::Coordinates) continue;
      if (std::optional<KnownPoint> point = RecordedCoordinates(job, row)) known_.try_emplace(point->name, *point);
    }
    for (const auto& [name, point] : control_) known_.insert_or_assign(name, point);
  }

  Reduction Run() {
    for (int row = 1; row < job_.RowCount(); row += 2) {
      switch (const Record record = RecordAt(job_, row)) {
        case Record::None: break;
        case Record::Station: StartSetup(row); break;
        case Record::Backsight:
        case Record::Coordinates: AddRecordPoint(row, record); break;
        case Record::Angles:
        case Record::AnglesDistance: AddShot(row, record); break;
        case Record::Other: Warn(row, TextId::SurveyUnknownRecord, TrimBlanks(job_.Cell(1, row))); break;
      }
    }
    CollectRepeated();
    return std::move(out_);
  }

 private:
  std::string Utf8(std::string_view cells) const {
    return options_.toUtf8 ? options_.toUtf8(cells) : std::string(cells);
  }

  // Names and cell texts in warnings are cell bytes; the catalogue's texts are UTF-8.
  std::string WarningText(TextId id, std::string_view first, std::string_view second = {}) const {
    return FormatText(id, options_.lang, {Utf8(first), Utf8(second)});
  }

  void Warn(int row, TextId id, std::string_view first, std::string_view second = {}) {
    out_.warnings.push_back(Warning{row, WarningText(id, first, second)});
  }

  void Warn(int row, const ObservationRead& read) {
    Warn(row, read.failure.id, read.args.empty() ? "" : read.args[0], read.args.size() < 2 ? "" : read.args[1]);
  }

  const KnownPoint* ControlPoint(const std::string& name) const {
    const auto it = control_.find(name);
    return it == control_.end() ? nullptr : &it->second;
  }

  // The known point an observation of this set-up orients it by, if it is one.
  const KnownPoint* BacksightTarget(const Setup& setup, const std::string& name) const {
    if (name == setup.name) return nullptr;
    const auto it = known_.find(name);
    if (it == known_.end()) return nullptr;
    if (std::hypot(it->second.n - setup.n, it->second.e - setup.e) <= 0) return nullptr;
    return &it->second;
  }

  double Curvature(double horizontal) const {
    if (!options_.refraction) return 0;
    return (1.0 - *options_.refraction) * horizontal * horizontal / (2.0 * kEarthRadius);
  }

  // The height of an observed target: Zstn + HI + SD·cos ZA − HR.
  double TargetZ(const Setup& setup, const Observation& obs) const {
    const double horizontal = obs.sd * std::sin(Radians(obs.za));
    return setup.z + setup.height + obs.sd * std::cos(Radians(obs.za)) - obs.targetHeight + Curvature(horizontal);
  }

  void StartSetup(int row) {
    setup_ = -1;
    stationName_ = NameAt(job_, row);
    const std::optional<KnownPoint> recorded = RecordedCoordinates(job_, row);
    std::string differs;
    KnownPoint station;
    if (const KnownPoint* control = ControlPoint(stationName_)) {
      station = *control;
      if (recorded) {
        double offset = std::hypot(recorded->n - control->n, recorded->e - control->e);
        if (recorded->hasZ && control->hasZ) offset = std::max(offset, std::fabs(recorded->z - control->z));
        if (offset > kStationTolerance) {
          differs = WarningText(TextId::SurveyStationDiffers, stationName_, FormatFixed3(offset));
          out_.warnings.push_back(Warning{row, differs});
        }
      }
    } else if (recorded) {
      station = *recorded;
    } else {
      Warn(row, TextId::SurveyStationNoCoordinates, stationName_);
      return;
    }

    Setup setup;
    setup.name = stationName_;
    setup.row = row;
    setup.n = station.n;
    setup.e = station.e;
    setup.z = station.z;
    setup.hasZ = station.hasZ;
    if (const std::optional<double> height = HeightAt(job_, row)) {
      setup.height = *height;
    } else {
      // Without the instrument height no shot of this set-up has a height.
      Warn(row, TextId::SurveyBadNumber, TrimBlanks(job_.Cell(3, row)));
      setup.hasZ = false;
    }
    Orient(setup, row + 2);
    out_.setups.push_back(std::move(setup));
    setup_ = static_cast<int>(out_.setups.size()) - 1;

    ReducedPoint point{stationName_,
                       std::string(job_.Cell(4, row)),
                       station.n,
                       station.e,
                       station.z,
                       station.hasZ,
                       PointKind::Station,
                       row,
                       setup_,
                       differs};
    out_.points.push_back(std::move(point));
  }

  // The backsight observations of the set-up, from `first` to the next
  // station, and the distance-weighted vector mean of their orientations.
  void Orient(Setup& setup, int first) const {
    for (int row = first; row < job_.RowCount(); row += 2) {
      const Record record = RecordAt(job_, row);
      if (record == Record::Station) break;
      if (record != Record::Angles && record != Record::AnglesDistance) continue;
      const ObservationRead read = ReadObservation(job_, row, record);
      if (!read.observation) continue;
      const Observation& obs = *read.observation;
      const KnownPoint* target = BacksightTarget(setup, obs.name);
      if (!target) continue;
      Backsight backsight;
      backsight.name = obs.name;
      backsight.row = row;
      const double dn = target->n - setup.n;
      const double de = target->e - setup.e;
      backsight.distance = std::hypot(dn, de);
      backsight.degrees = NormalizeDegrees(Degrees(std::atan2(de, dn)) - obs.ha);
      if (obs.hasDistance) {
        backsight.checkDistance = obs.sd * std::sin(Radians(obs.za)) - backsight.distance;
        if (setup.hasZ && target->hasZ) backsight.checkHeight = TargetZ(setup, obs) - target->z;
      }
      setup.backsights.push_back(std::move(backsight));
    }
    if (setup.backsights.empty()) return;
    double sumN = 0;
    double sumE = 0;
    for (const Backsight& backsight : setup.backsights) {
      sumN += backsight.distance * std::cos(Radians(backsight.degrees));
      sumE += backsight.distance * std::sin(Radians(backsight.degrees));
    }
    setup.orientationFromBacksights = true;
    setup.orientationDegrees = NormalizeDegrees(Degrees(std::atan2(sumE, sumN)));
    for (Backsight& backsight : setup.backsights) {
      const double residual = SignedDegrees(backsight.degrees - setup.orientationDegrees);
      backsight.residualSeconds = residual * 3600.0;
      backsight.residualMetres = Radians(residual) * backsight.distance;
    }
  }

  void AddRecordPoint(int row, Record record) {
    const std::string name = NameAt(job_, row);
    std::optional<KnownPoint> point;
    if (const KnownPoint* control = ControlPoint(name)) {
      point = *control;
    } else {
      point = RecordedCoordinates(job_, row);
    }
    if (!point) {
      Warn(row, TextId::SurveyPointNoCoordinates, name);
      return;
    }
    out_.points.push_back(ReducedPoint{name,
                                       std::string(job_.Cell(4, row)),
                                       point->n,
                                       point->e,
                                       point->z,
                                       point->hasZ,
                                       record == Record::Backsight ? PointKind::Backsight : PointKind::Point,
                                       row,
                                       setup_,
                                       {}});
  }

  void AddShot(int row, Record record) {
    const ObservationRead read = ReadObservation(job_, row, record);
    if (!read.observation) {
      Warn(row, read);
      return;
    }
    const Observation& obs = *read.observation;
    if (setup_ < 0) {
      if (stationName_.empty()) {
        Warn(row, TextId::SurveyNoStation, obs.name);
      } else {
        Warn(row, TextId::SurveyStationWithoutCoordinates, obs.name, stationName_);
      }
      return;
    }
    Setup& setup = out_.setups[static_cast<std::size_t>(setup_)];
    // Backsights orient the set-up; their known coordinates stand.
    if (BacksightTarget(setup, obs.name)) return;
    if (!obs.hasDistance) {
      Warn(row, TextId::SurveyAnglesOnly, obs.name);
      return;
    }
    const double horizontal = obs.sd * std::sin(Radians(obs.za));
    const double azimuth = Radians(obs.ha + setup.orientationDegrees);
    ReducedPoint point;
    point.name = obs.name;
    point.code = std::string(job_.Cell(4, row));
    point.n = setup.n + horizontal * std::cos(azimuth);
    point.e = setup.e + horizontal * std::sin(azimuth);
    point.hasZ = setup.hasZ;
    if (point.hasZ) point.z = TargetZ(setup, obs);
    point.kind = PointKind::Shot;
    point.row = row;
    point.setup = setup_;
    ++setup.points;
    Accumulate(point);
    out_.points.push_back(std::move(point));
  }

  struct Spread {
    std::string name;
    int count = 0;
    double minN = 0, maxN = 0, minE = 0, maxE = 0;
    int withZ = 0;
    double minZ = 0, maxZ = 0;
  };

  void Accumulate(const ReducedPoint& point) {
    const auto [it, added] = spreadOf_.try_emplace(point.name, spreads_.size());
    if (added) spreads_.push_back(Spread{point.name, 0, point.n, point.n, point.e, point.e, 0, point.z, point.z});
    Spread& spread = spreads_[it->second];
    ++spread.count;
    spread.minN = std::min(spread.minN, point.n);
    spread.maxN = std::max(spread.maxN, point.n);
    spread.minE = std::min(spread.minE, point.e);
    spread.maxE = std::max(spread.maxE, point.e);
    if (point.hasZ) {
      spread.minZ = spread.withZ ? std::min(spread.minZ, point.z) : point.z;
      spread.maxZ = spread.withZ ? std::max(spread.maxZ, point.z) : point.z;
      ++spread.withZ;
    }
  }

  void CollectRepeated() {
    for (const Spread& spread : spreads_) {
      if (spread.count < 2) continue;
      out_.repeated.push_back(Repeated{spread.name, spread.count,
                                       std::hypot(spread.maxN - spread.minN, spread.maxE - spread.minE),
                                       spread.withZ > 1 ? spread.maxZ - spread.minZ : 0.0});
    }
  }

  const Table& job_;
  const ReduceOptions& options_;
  std::unordered_map<std::string, KnownPoint> control_;
  std::unordered_map<std::string, KnownPoint> known_;
  Reduction out_;
  int setup_ = -1;
  std::string stationName_;  // the last station record, with or without coordinates
  std::unordered_map<std::string, std::size_t> spreadOf_;
  std::vector<Spread> spreads_;
};

}  // namespace

ControlList ControlPoints(const Table& coordinates) {
  ControlList list;
  for (int row = 1; row < coordinates.RowCount(); ++row) {
    const std::string name(TrimBlanks(coordinates.Cell(1, row)));
    const Result<double> n = ParseDouble(coordinates.Cell(2, row));
    const Result<double> e = ParseDouble(coordinates.Cell(3, row));
    if (name.empty() || !n || !e) {
      // A trailing empty row is no point at all.
      bool empty = true;
      for (int col = 1; col < coordinates.ColCount(); ++col)
        empty = empty && TrimBlanks(coordinates.Cell(col, row)).empty();
      if (!empty) list.skippedRows.push_back(row);
      continue;
    }
    KnownPoint point{name, n.Value(), e.Value(), 0, false};
    if (const Result<double> z = ParseDouble(coordinates.Cell(4, row))) {
      point.z = z.Value();
      point.hasZ = true;
    }
    list.points.push_back(std::move(point));
  }
  return list;
}

Reduction Reduce(const Table& job, std::span<const KnownPoint> control, const ReduceOptions& options) {
  return Reducer(job, control, options).Run();
}

}  // namespace quorvane::survey

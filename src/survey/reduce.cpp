#include "survey/reduce.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// The cells of one row as Cell gives them (column 0 is the row number):
// reading a row once is cheaper than walking it for every cell.
using Cells = std::array<std::string_view, 5>;

Cells CellsAt(const Table& job, int row) {
  Cells cells;
  job.RowCells(row, cells);
  return cells;
}

// Tags are compared by their first two bytes, as the export picks its
// records, so padded ("STA     ") and bare tags read alike.
Record RecordOf(const Cells& cells) {
  const std::string_view tag = TrimBlanks(cells[1]);
  if (tag.empty()) return Record::None;
  const std::string_view head = tag.substr(0, 2);
  if (head == "ST") return Record::Station;
  if (head == "SS") return Record::Backsight;
  if (head == "SC") return Record::Coordinates;
  if (head == "SA") return Record::Angles;
  if (head == "SD") return Record::AnglesDistance;
  return Record::Other;
}

Record RecordAt(const Table& job, int row) { return RecordOf(CellsAt(job, row)); }

// A view into the job's cell, valid while the job is not changed: the reduction's maps key on these.
std::string_view NameAt(const Table& job, int row) { return TrimBlanks(job.Cell(2, row)); }

// A height cell: empty is zero.
std::optional<double> HeightOf(const Cells& cells) {
  const std::string_view text = TrimBlanks(cells[3]);
  if (text.empty()) return 0.0;
  const Result<double> value = ParseDouble(text);
  if (!value) return std::nullopt;
  return value.Value();
}

std::optional<double> HeightAt(const Table& job, int row) { return HeightOf(CellsAt(job, row)); }

// The coordinates in the value row after `row`: "NEZ" holds N first, "ENZ" E first.
std::optional<KnownPoint> RecordedCoordinates(const Table& job, int row) {
  const int values = row + 1;
  if (values >= job.RowCount()) return std::nullopt;
  const Cells cells = CellsAt(job, values);
  const std::string_view tag = TrimBlanks(cells[1]);
  if (tag != "NEZ" && tag != "ENZ") return std::nullopt;
  const bool northFirst = tag == "NEZ";
  const Result<double> n = ParseDouble(cells[northFirst ? 2 : 3]);
  const Result<double> e = ParseDouble(cells[northFirst ? 3 : 2]);
  if (!n || !e) return std::nullopt;
  KnownPoint point{std::string(NameAt(job, row)), n.Value(), e.Value(), 0, false};
  if (const Result<double> z = ParseDouble(cells[4])) {
    point.z = z.Value();
    point.hasZ = true;
  }
  return point;
}

struct Observation {
  std::string_view name;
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

// `exact`: the values the row was written from, if the job kept them.
ObservationRead ReadObservation(const Table& job, int row, const Cells& point, Record record,
                                const ExactObservation* exact) {
  ObservationRead read;
  Observation obs;
  obs.name = TrimBlanks(point[2]);
  const int values = row + 1;
  const Cells cells = CellsAt(job, values);
  const std::string_view tag = TrimBlanks(cells[1]);
  const bool withDistance = tag == "HVD";
  if (!(withDistance || (tag == "HV" && record == Record::Angles))) {
    read.failure.id = TextId::SurveyValueRowMissing;
    read.args = {std::string(obs.name), record == Record::Angles ? "HV" : "HVD"};
    return read;
  }
  for (auto [col, target] : {std::pair{2, &obs.ha}, std::pair{3, &obs.za}}) {
    const Result<double> angle = ParseDms(cells[static_cast<std::size_t>(col)]);
    if (!angle) {
      read.failure = angle.Error();
      read.args = {angle.Error().arg};
      return read;
    }
    *target = angle.Value();
  }
  if (withDistance) {
    const Result<double> sd = ParseDouble(cells[4]);
    if (!sd) {
      read.args = {std::string(TrimBlanks(cells[4]))};
      return read;
    }
    obs.sd = sd.Value();
    obs.hasDistance = true;
  }
  const std::optional<double> height = HeightOf(point);
  if (!height) {
    read.args = {std::string(TrimBlanks(point[3]))};
    return read;
  }
  obs.targetHeight = *height;
  if (exact && TrimBlanks(cells[2]) == exact->horizontal && TrimBlanks(cells[3]) == exact->zenith &&
      TrimBlanks(cells[4]) == exact->slope && withDistance == exact->slopeMetres.has_value()) {
    obs.ha = exact->horizontalDegrees;
    obs.za = exact->zenithDegrees;
    if (withDistance) obs.sd = *exact->slopeMetres;
  }
  // Face two: the zenith angle over 180°, the circle turned half round.
  if (obs.za > 180.0) {
    obs.za = 360.0 - obs.za;
    obs.ha = NormalizeDegrees(obs.ha - 180.0);
  }
  read.observation = std::move(obs);
  return read;
}

// The point list of a large job is the reduction's largest memory, written
// once from start to end: on Linux it is asked for in huge pages, one page
// fault per 2 MB instead of per 4 kB. Only whole huge pages inside the block
// are advised, before anything is written there.
template <typename T>
void AdviseHugePages(const std::vector<T>& block) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(block.data());
  const std::uintptr_t end = begin + block.capacity() * sizeof(T);
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = end & ~(kHuge - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)block;
#endif
}

// Shot names as sortable keys, the name's hash above its index: sorting
// brings equal names together. Done once after the walk, as sequential passes
// over one array; a hash table probed per shot costs a cache miss each.
std::uint64_t NameKey(std::string_view name, std::size_t index) {
  const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>()(name));
  return (std::uint64_t{hash} << 32) | static_cast<std::uint32_t>(index);
}

// Sorts by the hash half of the keys, stable, so equal hashes stay in index order.
void SortByHash(std::vector<std::uint64_t>& keys) {
  constexpr int kBits = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  std::vector<std::uint64_t> other(keys.size());
  for (int shift = 32; shift < 64; shift += kBits) {
    std::vector<std::size_t> start(kBuckets + 1, 0);
    for (const std::uint64_t key : keys) ++start[((key >> shift) & (kBuckets - 1)) + 1];
    for (std::size_t i = 1; i <= kBuckets; ++i) start[i] += start[i - 1];
    for (const std::uint64_t key : keys) other[start[(key >> shift) & (kBuckets - 1)]++] = key;
    keys.swap(other);
  }
}

class Reducer {
 public:
  Reducer(const Table& job, std::span<const KnownPoint> control, const ReduceOptions& options)
      : job_(job), options_(options) {
    for (const KnownPoint& point : control) control_.insert_or_assign(point.name, &point);
    // The job's own known points, the first record of a name counting; the control list overrides them.
    for (int row = 1; row < job.RowCount(); row += 2) {
      const Record record = RecordAt(job, row);
      if (record != Record::Station && record != Record::Backsight && record != Record::Coordinates) continue;
      if (known_.contains(NameAt(job, row))) continue;
      if (std::optional<KnownPoint> point = RecordedCoordinates(job, row)) {
        recorded_.push_back(std::move(*point));
        known_.emplace(NameAt(job, row), nullptr);
      }
    }
    // Pointers once the list has stopped growing.
    for (const KnownPoint& point : recorded_) known_[point.name] = &point;
    for (const auto& [name, point] : control_) known_.insert_or_assign(name, point);
    out_.points.reserve(static_cast<std::size_t>(job.RowCount() / 2));
    shotKeys_.reserve(static_cast<std::size_t>(job.RowCount() / 2));
    AdviseHugePages(out_.points);
    AdviseHugePages(shotKeys_);
  }

  Reduction Run() {
    for (int row = 1; row < job_.RowCount(); row += 2) {
      const Cells cells = CellsAt(job_, row);
      switch (const Record record = RecordOf(cells)) {
        case Record::None: break;
        case Record::Station: StartSetup(row); break;
        case Record::Backsight:
        case Record::Coordinates: AddRecordPoint(row, record); break;
        case Record::Angles:
        case Record::AnglesDistance: AddShot(row, cells, record); break;
        case Record::Other: Warn(row, TextId::SurveyUnknownRecord, TrimBlanks(cells[1])); break;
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

  const ExactObservation* ExactAt(int row) const {
    const std::span<const ExactObservation> exact = options_.exact;
    if (exact.empty()) return nullptr;
    const auto it =
        std::lower_bound(exact.begin(), exact.end(), row, [](const ExactObservation& e, int r) { return e.row < r; });
    return it != exact.end() && it->row == row ? &*it : nullptr;
  }

  const KnownPoint* ControlPoint(std::string_view name) const {
    const auto it = control_.find(name);
    return it == control_.end() ? nullptr : it->second;
  }

  // The known point an observation of this set-up orients it by, if it is one.
  const KnownPoint* BacksightTarget(const Setup& setup, std::string_view name) const {
    if (name == setup.name) return nullptr;
    const auto it = known_.find(name);
    if (it == known_.end()) return nullptr;
    if (std::hypot(it->second->n - setup.n, it->second->e - setup.e) <= 0) return nullptr;
    return it->second;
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
    nextBacksight_ = 0;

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
      const Cells cells = CellsAt(job_, row);
      const Record record = RecordOf(cells);
      if (record == Record::Station) break;
      if (record != Record::Angles && record != Record::AnglesDistance) continue;
      // Only observations of known points are read here; the walk reads the rest once.
      const KnownPoint* target = BacksightTarget(setup, TrimBlanks(cells[2]));
      if (!target) continue;
      const ObservationRead read = ReadObservation(job_, row, cells, record, ExactAt(row));
      if (!read.observation) continue;
      const Observation& obs = *read.observation;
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
    const std::string_view name = NameAt(job_, row);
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
    out_.points.push_back(ReducedPoint{std::string(name),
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

  void AddShot(int row, const Cells& cells, Record record) {
    const ObservationRead read = ReadObservation(job_, row, cells, record, ExactAt(row));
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
    // Backsights orient the set-up; their known coordinates stand. Orient found them in row order.
    if (nextBacksight_ < setup.backsights.size() && setup.backsights[nextBacksight_].row == row) {
      ++nextBacksight_;
      return;
    }
    if (!obs.hasDistance) {
      Warn(row, TextId::SurveyAnglesOnly, obs.name);
      return;
    }
    const double horizontal = obs.sd * std::sin(Radians(obs.za));
    const double azimuth = Radians(obs.ha + setup.orientationDegrees);
    // Built where it stays: the list is the largest memory of a reduction.
    ReducedPoint& point = out_.points.emplace_back();
    point.name = obs.name;
    point.code = cells[4];
    point.n = setup.n + horizontal * std::cos(azimuth);
    point.e = setup.e + horizontal * std::sin(azimuth);
    point.hasZ = setup.hasZ;
    if (point.hasZ) point.z = TargetZ(setup, obs);
    point.kind = PointKind::Shot;
    point.row = row;
    point.setup = setup_;
    ++setup.points;
    Accumulate(out_.points.size() - 1);
  }

  // A name computed more than once: the box and height range of its computations.
  struct Spread {
    std::size_t first = 0;  // index of its first computation in out_.points
    int count = 0;
    double minN = 0, maxN = 0, minE = 0, maxE = 0;
    int withZ = 0;
    double minZ = 0, maxZ = 0;

    void Add(const ReducedPoint& point) {
      minN = count ? std::min(minN, point.n) : point.n;
      maxN = count ? std::max(maxN, point.n) : point.n;
      minE = count ? std::min(minE, point.e) : point.e;
      maxE = count ? std::max(maxE, point.e) : point.e;
      ++count;
      if (!point.hasZ) return;
      minZ = withZ ? std::min(minZ, point.z) : point.z;
      maxZ = withZ ? std::max(maxZ, point.z) : point.z;
      ++withZ;
    }
  };

  void Accumulate(std::size_t pointIndex) { shotKeys_.push_back(NameKey(out_.points[pointIndex].name, pointIndex)); }

  // The names computed more than once, each with the spread of its
  // computations; most names come once and cost one pass of the sort.
  std::vector<Spread> Spreads() {
    SortByHash(shotKeys_);
    std::vector<Spread> spreads;
    const auto index = [](std::uint64_t key) { return static_cast<std::size_t>(key & 0xffffffffu); };
    std::vector<std::size_t> group;
    for (std::size_t begin = 0; begin < shotKeys_.size();) {
      std::size_t end = begin + 1;
      while (end < shotKeys_.size() && (shotKeys_[end] >> 32) == (shotKeys_[begin] >> 32)) ++end;
      // One hash may hold more than one name; each name is a group of its own, in index order.
      for (std::size_t i = begin; end - begin > 1 && i < end; ++i) {
        if (shotKeys_[i] == kTaken) continue;
        const std::string_view name = out_.points[index(shotKeys_[i])].name;
        group.clear();
        for (std::size_t j = i; j < end; ++j) {
          if (shotKeys_[j] == kTaken || out_.points[index(shotKeys_[j])].name != name) continue;
          group.push_back(index(shotKeys_[j]));
          shotKeys_[j] = kTaken;
        }
        if (group.size() < 2) continue;
        Spread& spread = spreads.emplace_back(Spread{group.front()});
        for (const std::size_t at : group) spread.Add(out_.points[at]);
      }
      begin = end;
    }
    return spreads;
  }

  void CollectRepeated() {
    std::vector<Spread> spreads = Spreads();
    std::sort(spreads.begin(), spreads.end(), [](const Spread& a, const Spread& b) { return a.first < b.first; });
    for (const Spread& spread : spreads) {
      out_.repeated.push_back(Repeated{out_.points[spread.first].name, spread.count,
                                       std::hypot(spread.maxN - spread.minN, spread.maxE - spread.minE),
                                       spread.withZ > 1 ? spread.maxZ - spread.minZ : 0.0});
    }
  }

  const Table& job_;
  const ReduceOptions& options_;
  // Names as views into the job's cells and the control list, which outlive the reduction.
  std::unordered_map<std::string_view, const KnownPoint*> control_;
  std::vector<KnownPoint> recorded_;
  std::unordered_map<std::string_view, const KnownPoint*> known_;
  Reduction out_;
  int setup_ = -1;
  std::size_t nextBacksight_ = 0;  // the current set-up's first backsight not walked past yet
  std::string stationName_;        // the last station record, with or without coordinates
  // A key no shot has: points are fewer than the index half can count.
  static constexpr std::uint64_t kTaken = ~std::uint64_t{0};
  std::vector<std::uint64_t> shotKeys_;  // NameKey of every shot, job order until Spreads sorts them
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

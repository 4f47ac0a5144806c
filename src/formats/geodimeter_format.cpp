// Geodimeter/Trimble label=value files (job files of observations, area
// files of coordinates): one "label=value" a line, the label a number.
//   2 station, 3 instrument height, 4 point code, 5 point, 6 target height,
//   7 horizontal angle, 8 vertical (zenith) angle, 9 slope distance,
//   11 horizontal distance, 17 and 24 horizontal, 18 and 25 vertical angles
//   of other recording modes, 21 horizontal reference (the bearing to the
//   reference object), 62 reference object, 37 north, 38 east, 39 elevation,
//   23 unit code.
// A record is a block of lines that starts with 2 (station), 62 (reference
// object) or 5 (point); the labels inside it come in any order. Other labels
// (job, date, operator, weather) are not data for the table.
// The unit code's first digit is the angle unit (1 gon, 2 decimal degrees,
// 3 D.MMSS, 4 mil), its second the length unit (1 metres, 2 feet). A file
// without one is read in metres unless told another length unit, and in the
// angle unit it is told, else in D.MMSS when every angle is a valid D.MMSS
// and in gon (the instruments' usual setting) otherwise.
// The instrument height (3) belongs to the set-up wherever it stands among
// its labels: before the station label, in the station's or in the
// reference object's block. A point without an elevation (39) has no height;
// one with only an elevation is a known height.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include "formats/format_units.h"

namespace quorvane::formats {
namespace {

// The label of a "label=value" line, or nothing.
std::optional<std::string_view> LabelOf(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == 0 || equals == std::string_view::npos || equals > 3) return std::nullopt;
  const std::string_view label = line.substr(0, equals);
  if (!std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return label;
}

bool Matches(std::string_view line) { return LabelOf(line).has_value(); }

Detection Detect(std::string_view head) { return DetectByLines(head, Matches, "2=, 5=, 7=, 8=, 9=, 37=, 38="); }

// One record: the line it starts on, and the values of its labels (the
// last one given when a label repeats).
struct Block {
  std::string_view start;  // "2", "62", "5"; empty before the first record
  int line = 0;
  std::map<std::string_view, SourceLine> values;

  bool Has(std::string_view label) const { return values.contains(label); }
  std::string_view Text(std::string_view label) const {
    const auto at = values.find(label);
    return at == values.end() ? std::string_view() : at->second.text;
  }
};

struct Units {
  LengthUnit length = LengthUnit::Metres;
  AngleUnit angle = AngleUnit::Gon;
};

std::optional<Units> UnitsOf(std::string_view code) {
  if (code.size() < 2) return std::nullopt;
  Units units;
  switch (code[0]) {
    case '1': units.angle = AngleUnit::Gon; break;
    case '2': units.angle = AngleUnit::Degrees; break;
    case '3': units.angle = AngleUnit::Dms; break;
    case '4': units.angle = AngleUnit::Mil; break;
    default: return std::nullopt;
  }
  switch (code[1]) {
    case '1': units.length = LengthUnit::Metres; break;
    case '2': units.length = LengthUnit::Feet; break;
    default: return std::nullopt;
  }
  return units;
}

bool IsAngleLabel(std::string_view label) {
  static constexpr std::string_view kAngles[] = {"7", "8", "17", "18", "21", "24", "25"};
  return std::find(std::begin(kAngles), std::end(kAngles), label) != std::end(kAngles);
}

// The angle unit of a file that does not state one, from the angles before its first unit code: D.MMSS
// when every one is a valid D.MMSS (minutes and seconds below 60), gon otherwise, and when it has none.
AngleUnit ChooseAngleUnit(const std::vector<SourceLine>& lines) {
  bool any = false;
  for (const SourceLine& line : lines) {
    const auto label = LabelOf(line.text);
    if (!label) continue;
    if (*label == "23") break;
    if (!IsAngleLabel(*label)) continue;
    const std::string_view value = TrimBlanks(line.text.substr(label->size() + 1));
    if (value.empty()) continue;
    if (!ParseAngle(value, AngleUnit::Dms)) return AngleUnit::Gon;
    any = true;
  }
  return any ? AngleUnit::Dms : AngleUnit::Gon;
}

// The reader marks a height the file does not give as NaN, so 0 stays a height.
constexpr double kNoHeight = std::numeric_limits<double>::quiet_NaN();

survey::Position PositionOf(const std::array<double, 3>& nez) {
  const bool hasZ = !std::isnan(nez[2]);
  return {nez[0], nez[1], hasZ ? nez[2] : 0.0, hasZ};
}

class Reader {
 public:
  explicit Reader(const ReadOptions& options) : assumedAngle_(options.assumedAngle) {
    units_.length = options.assumedLength;
    job_.lengthStated = false;
    job_.angleStated = false;
  }
  JobRead Read(std::string_view bytes);

 private:
  std::optional<double> Length(const Block& block, std::string_view label);
  std::optional<double> Angle(const Block& block, std::initializer_list<std::string_view> labels);
  std::string_view FirstOf(const Block& block, std::initializer_list<std::string_view> labels) const;
  // Where the block puts the point `name`: its own north and east, or (when `orKnown`) where the reader
  // knows the point; its own elevation, or a known height of that name.
  std::optional<std::array<double, 3>> Locate(const Block& block, std::string_view name, bool orKnown);
  void Flush(const Block& block);
  // A record that cannot be read is listed like one of an unknown kind; the rest of the file is still sound.
  void Unread();
  void Station(const Block& block);
  void Reference(const Block& block);
  void Point(const Block& block);
  void Shot(const Block& block, std::optional<double> height);

  InstrumentJob job_;
  JobBuilder rows_{job_};
  Units units_;
  std::optional<AngleUnit> assumedAngle_;
  std::optional<Failure> bad_;  // the first value of the record that cannot be read
  PointsByName known_;
  std::map<std::string, double, std::less<>> heights_;  // points given only their elevation
  std::optional<std::array<double, 3>> station_;
  double instrumentHeight_ = 0.0;
  std::optional<double> targetHeight_;
  std::optional<double> bearing_;  // label 21 of the set-up
  double orientation_ = 0.0;
  std::size_t stationAt_ = 0;
};

std::optional<double> Reader::Length(const Block& block, std::string_view label) {
  const auto at = block.values.find(label);
  if (at == block.values.end() || at->second.text.empty()) return std::nullopt;
  const auto value = ParseNumber(at->second.text);
  if (!value && !bad_) bad_ = Failure{TextId::FormatExpectedNumber, {std::string(label) + "="}, {}, at->second.number};
  return value ? std::optional<double>(*value * MetresPer(units_.length)) : std::nullopt;
}

// The first of `labels` the block has: the same angle under another recording mode's label.
std::string_view Reader::FirstOf(const Block& block, std::initializer_list<std::string_view> labels) const {
  for (std::string_view label : labels) {
    if (block.Has(label) && !block.Text(label).empty()) return label;
  }
  return {};
}

std::optional<double> Reader::Angle(const Block& block, std::initializer_list<std::string_view> labels) {
  const std::string_view label = FirstOf(block, labels);
  if (label.empty()) return std::nullopt;
  const SourceLine& line = block.values.at(label);
  const auto value = ParseAngle(line.text, units_.angle);
  if (!value && !bad_) bad_ = Failure{TextId::FormatExpectedAngle, {std::string(label) + "="}, {}, line.number};
  return value;
}

std::optional<std::array<double, 3>> Reader::Locate(const Block& block, std::string_view name, bool orKnown) {
  const auto north = Length(block, "37");
  const auto east = Length(block, "38");
  const auto height = Length(block, "39");
  if (bad_) return std::nullopt;
  std::optional<std::array<double, 3>> at;
  if (north && east) {
    at = std::array<double, 3>{*north, *east, kNoHeight};
  } else if (orKnown) {
    at = known_.Find(name);
  }
  if (height && !at) heights_.insert_or_assign(std::string(name), *height);
  if (!at) return std::nullopt;
  if (height) {
    (*at)[2] = *height;
  } else if (const auto known = heights_.find(name); known != heights_.end() && std::isnan((*at)[2])) {
    (*at)[2] = known->second;
  }
  // What the file gives of a point counts from here on, for set-ups on it and bearings to it.
  if ((north && east) || height) known_.Set(name, *at);
  return at;
}

void Reader::Station(const Block& block) {
  const std::string_view name = block.Text("2");
  const auto height = Length(block, "3");
  const auto at = Locate(block, name, true);
  const auto bearing = Angle(block, {"21"});
  if (bad_) return;
  bearing_ = bearing;
  station_ = at;
  instrumentHeight_ = height.value_or(0.0);
  // Without a reading on a reference object the instrument set its circle to the bearing.
  orientation_ = 0.0;
  stationAt_ = rows_.Station(name, height, block.Text("4"), std::nullopt);
  if (station_) rows_.SetStationCoordinates(stationAt_, PositionOf(*station_));
  if (bearing_) rows_.StateOrientation(stationAt_);
}

void Reader::Reference(const Block& block) {
  const std::string_view name = block.Text("62");
  const auto target = Locate(block, name, true);
  const auto circle = Angle(block, {"7", "17", "24"});
  const auto height = Length(block, "6");
  const auto instrument = Length(block, "3");
  if (bad_) return;
  // The set-up's instrument height, recorded after the reference object.
  if (instrument && job_.setups > 0) {
    instrumentHeight_ = *instrument;
    rows_.SetStationHeight(stationAt_, *instrument);
  }
  auto azimuth = bearing_;
  if (!azimuth && station_ && target) azimuth = AzimuthBetween(*station_, *target);
  if (azimuth && circle) orientation_ = *azimuth - *circle;
  if (height) targetHeight_ = height;
  if (target) rows_.Backsight(name, std::nullopt, block.Text("4"), PositionOf(*target));
  if (circle) {
    Shot(block, targetHeight_);
    rows_.BacksightForLast();
  }
}

void Reader::Point(const Block& block) {
  if (const auto height = Length(block, "6")) targetHeight_ = height;
  if (!FirstOf(block, {"7", "17", "24"}).empty()) {
    Shot(block, targetHeight_);
    return;
  }
  const std::string_view name = block.Text("5");
  const auto nez = Locate(block, name, false);
  if (bad_) return;
  if (nez) {
    rows_.Coordinates(name, std::nullopt, block.Text("4"), PositionOf(*nez));
  } else if (!block.Has("39")) {
    // A point without angles or coordinates (a record cut short): the rest is still sound.
    job_.skipped.push_back(Failure{TextId::FormatExpectedFields, {"5="}, {}, block.line});
  }
}

// An observation of a point or of the reference object, its reading turned to an azimuth.
void Reader::Shot(const Block& block, std::optional<double> height) {
  const std::string_view name = block.Text(block.start);
  const std::string_view hzLabel = FirstOf(block, {"7", "17", "24"});
  const auto hz = Angle(block, {"7", "17", "24"});
  const auto va = Angle(block, {"8", "18", "25"});
  auto slope = Length(block, "9");
  const auto level = Length(block, "11");
  if (bad_ || !hz) return;
  const double zenith = va.value_or(90.0);
  const double sine = std::sin(zenith * std::numbers::pi / 180.0);
  if (!slope && level && std::fabs(sine) > 1e-9) slope = *level / sine;
  double azimuth = *hz + orientation_;
  double z = zenith;
  rows_.Observation(name, height, block.Text("4"), azimuth, z, slope,
                    ResolvesTenths(block.Text(hzLabel), units_.angle));
  ToFirstFace(azimuth, z);
  if (station_ && slope) {
    known_.Set(name, PolarPoint(*station_, instrumentHeight_, height.value_or(0.0), azimuth, z, *slope));
  }
}

void Reader::Unread() {
  if (bad_) job_.skipped.push_back(*bad_);
  bad_.reset();
}

void Reader::Flush(const Block& block) {
  rows_.AtLine(block.line);
  if (block.start == "2") {
    Station(block);
  } else if (block.start == "62") {
    Reference(block);
  } else if (block.start == "5") {
    Point(block);
  } else if (const auto height = Length(block, "6")) {
    targetHeight_ = height;  // a target height before the first point holds for it
  }
}

JobRead Reader::Read(std::string_view bytes) {
  Block block;
  const std::vector<SourceLine> lines = SplitSourceLines(bytes);
  rows_.Reserve(lines.size());
  units_.angle = assumedAngle_ ? *assumedAngle_ : ChooseAngleUnit(lines);
  for (const SourceLine& line : lines) {
    const auto label = LabelOf(line.text);
    if (!label) {
      job_.skipped.push_back(UnknownRecord(line.number, TrimBlanks(line.text.substr(0, 8))));
      continue;
    }
    const SourceLine value{line.number, TrimBlanks(line.text.substr(label->size() + 1))};
    if (*label == "23") {
      // The unit code holds from the record it is in.
      const auto units = UnitsOf(value.text);
      if (!units) return {std::nullopt, Failure{TextId::FormatExpectedFields, {"23="}, {}, line.number}};
      units_ = *units;
      job_.lengthStated = true;
      job_.angleStated = true;
      continue;
    }
    if (*label == "2" || *label == "62" || *label == "5") {
      // An instrument height just before the station label is the new set-up's (its own 3 still wins).
      std::optional<SourceLine> height;
      if (*label == "2" && block.start != "2" && block.start != "62" && block.Has("3")) height = block.values.at("3");
      Flush(block);
      Unread();
      block = Block{*label, line.number, {}};
      if (height) block.values.insert_or_assign("3", *height);
    }
    block.values.insert_or_assign(*label, value);
  }
  Flush(block);
  Unread();
  return Finish(std::move(job_), units_.length, units_.angle);
}

JobRead Read(std::string_view bytes, const ReadOptions& options) { return Reader(options).Read(bytes); }

constexpr std::string_view kExtensions[] = {"job", "are"};

}  // namespace

InstrumentFormat GeodimeterFormat() {
  return {"geodimeter", "Geodimeter/Trimble label=value", kExtensions, Detect, Read};
}

}  // namespace quorvane::formats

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
// 3 D.MMSS, 4 mil), its second the length unit (1 metres, 2 feet); a file
// without one is read in metres and gon, the instruments' usual setting.
#include <algorithm>
#include <array>
#include <cmath>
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

class Reader {
 public:
  explicit Reader(const ReadOptions& options) {
    units_.length = options.assumedLength;
    job_.lengthStated = false;
  }
  JobRead Read(std::string_view bytes);

 private:
  std::optional<double> Length(const Block& block, std::string_view label);
  std::optional<double> Angle(const Block& block, std::initializer_list<std::string_view> labels);
  std::string_view FirstOf(const Block& block, std::initializer_list<std::string_view> labels) const;
  std::optional<std::array<double, 3>> Coordinates(const Block& block);
  std::optional<std::array<double, 3>> Known(std::string_view name) const;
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
  std::optional<Failure> bad_;  // the first value of the record that cannot be read
  PointsByName known_;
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

std::optional<std::array<double, 3>> Reader::Coordinates(const Block& block) {
  const auto north = Length(block, "37");
  const auto east = Length(block, "38");
  const auto height = Length(block, "39");
  if (!north || !east) return std::nullopt;
  return std::array<double, 3>{*north, *east, height.value_or(0.0)};
}

std::optional<std::array<double, 3>> Reader::Known(std::string_view name) const { return known_.Find(name); }

void Reader::Station(const Block& block) {
  const std::string_view name = block.Text("2");
  const auto height = Length(block, "3");
  const auto given = Coordinates(block);
  const auto bearing = Angle(block, {"21"});
  if (bad_) return;
  bearing_ = bearing;
  station_ = given ? given : Known(name);
  if (given) known_.Set(name, *given);
  instrumentHeight_ = height.value_or(0.0);
  // Without a reading on a reference object the instrument set its circle to the bearing.
  orientation_ = 0.0;
  stationAt_ = rows_.Station(name, height, block.Text("4"), station_);
  if (bearing_) rows_.StateOrientation(stationAt_);
}

void Reader::Reference(const Block& block) {
  const std::string_view name = block.Text("62");
  const auto given = Coordinates(block);
  const auto circle = Angle(block, {"7", "17", "24"});
  const auto height = Length(block, "6");
  if (bad_) return;
  const auto target = given ? given : Known(name);
  if (given) known_.Set(name, *given);
  auto azimuth = bearing_;
  if (!azimuth && station_ && target) azimuth = AzimuthBetween(*station_, *target);
  if (azimuth && circle) orientation_ = *azimuth - *circle;
  if (height) targetHeight_ = height;
  if (target) rows_.Backsight(name, std::nullopt, block.Text("4"), *target);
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
  const auto nez = Coordinates(block);
  if (bad_) return;
  if (!nez) {
    // A point without angles or coordinates (a record cut short): the rest is still sound.
    job_.skipped.push_back(Failure{TextId::FormatExpectedFields, {"5="}, {}, block.line});
    return;
  }
  known_.Set(block.Text("5"), *nez);
  rows_.Coordinates(block.Text("5"), std::nullopt, block.Text("4"), *nez);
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
      continue;
    }
    if (*label == "2" || *label == "62" || *label == "5") {
      Flush(block);
      Unread();
      block = Block{*label, line.number, {}};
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

// Sokkia SDR33, and the SDR2x layout it also writes: one record a line in
// fixed columns. Columns 1-2 are the record type, 3-4 its derivation code
// (NM none, KI keyboard input, TP computed, F1/F2 face one/two, MC corrected).
//   00  header: the version in columns 5-20 ("SDR2..." for 4-character point
//       ids), then the unit digits: angle (1 degrees, 2 gon, 4 mil), distance
//       (1 metres, 2 feet), pressure, temperature, coordinate order (1 NEZ, 2 ENZ)
//   01  instrument: column 51 the zero of vertical angles (1 zenith, 2 horizon)
//   02  station: point, northing, easting, elevation, instrument height, description
//   03  target height
//   07  orientation: station, backsight, backsight azimuth, circle reading on it
//   08  coordinates: point, northing, easting, elevation, description
//   09  observation: station, target, slope distance, vertical angle,
//       horizontal angle, description
//   13  a note (not data for the rows: never a point's code)
// Point ids take 16 columns in SDR33 and 4 in SDR2x, values 16 and 10;
// descriptions 16. Degrees are decimal degrees, not D.MMSS.
#include <algorithm>
#include <array>
#include <map>

#include "formats/format_units.h"
#include "survey/angles.h"

namespace quorvane::formats {
namespace {

struct Layout {
  std::size_t id = 16;
  std::size_t value = 16;
};

constexpr Layout kSdr33{16, 16};
constexpr Layout kSdr2x{4, 10};
constexpr std::size_t kDescription = 16;

// The record types read; 10 (the job's name) and 13 (a note) carry nothing for the rows, 06 the scale factor for
// the reduction.
constexpr std::array<std::string_view, 10> kKnown = {"00", "01", "02", "03", "06", "07", "08", "09", "10", "13"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// The record type of a line shaped as an SDR record, or nothing.
std::optional<std::string_view> TypeOf(std::string_view line) {
  if (line.size() < 4 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsUpper(line[2]) ||
      !(IsUpper(line[3]) || IsDigit(line[3]))) {
    return std::nullopt;
  }
  return line.substr(0, 2);
}

// Reads the fields of a record left to right from column 5.
class Columns {
 public:
  explicit Columns(std::string_view line) : line_(line) {}
  std::string_view Take(std::size_t width) {
    const std::string_view field = at_ < line_.size() ? line_.substr(at_, width) : std::string_view();
    at_ += width;
    return TrimBlanks(field);
  }

 private:
  std::string_view line_;
  std::size_t at_ = 4;
};

bool NumericOrEmpty(std::string_view field) { return field.empty() || ParseNumber(field).has_value(); }

// Whether the values of a point record read as numbers in `layout`.
bool ValuesFit(std::string_view line, std::string_view type, Layout layout) {
  Columns columns(line);
  const std::size_t ids = type == "09" ? 2 : 1;
  const std::size_t values = type == "02" ? 4 : 3;
  for (std::size_t i = 0; i < ids; ++i) columns.Take(layout.id);
  bool any = false;
  for (std::size_t i = 0; i < values; ++i) {
    const std::string_view value = columns.Take(layout.value);
    if (!NumericOrEmpty(value)) return false;
    any = any || !value.empty();
  }
  return any;
}

bool Matches(std::string_view line) {
  const auto type = TypeOf(line);
  if (!type) return false;
  if (*type == "02" || *type == "08" || *type == "09") {
    return ValuesFit(line, *type, kSdr33) || ValuesFit(line, *type, kSdr2x);
  }
  if (*type == "03") return NumericOrEmpty(TrimBlanks(line.substr(4, kSdr33.value)));
  return std::find(kKnown.begin(), kKnown.end(), *type) != kKnown.end();
}

bool Anchor(std::string_view line) { return line.starts_with("00NMSDR"); }

Detection Detect(std::string_view head) { return DetectByLines(head, Matches, "00, 02, 03, 07, 08, 09", Anchor); }

struct Units {
  AngleUnit angle = AngleUnit::Degrees;
  LengthUnit length = LengthUnit::Metres;
  bool eastFirst = false;
  Layout layout = kSdr33;
};

// The header's unit digits end the line; a long local date can push them past column 41.
std::optional<Units> HeaderUnits(std::string_view line) {
  Units units;
  if (TrimBlanks(line.substr(4, 16)).starts_with("SDR2")) units.layout = kSdr2x;
  const std::size_t blank = line.find_last_of(' ');
  std::string_view digits = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  const auto isUnits = [](std::string_view text) {
    return text.size() >= 5 && std::all_of(text.begin(), text.end(), IsDigit);
  };
  // Other makers' collectors fill the 16 columns of date and time to the last ("27-Sep-18 14:20:"), so the
  // digits follow without a blank, from column 41 as the record layout places them.
  if (!isUnits(digits) && line.size() >= 45) digits = line.substr(40, 6);
  if (!isUnits(digits)) return std::nullopt;
  switch (digits[0]) {
    case '1': units.angle = AngleUnit::Degrees; break;
    case '2': units.angle = AngleUnit::Gon; break;
    case '4': units.angle = AngleUnit::Mil; break;
    default: return std::nullopt;
  }
  switch (digits[1]) {
    case '1': units.length = LengthUnit::Metres; break;
    case '2': units.length = LengthUnit::Feet; break;
    default: return std::nullopt;
  }
  if (digits[4] != '1' && digits[4] != '2') return std::nullopt;
  units.eastFirst = digits[4] == '2';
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
  std::optional<double> Length(std::string_view field);
  std::optional<double> Angle(std::string_view field);
  std::optional<std::array<double, 3>> Coordinates(Columns& columns);
  void Header(std::string_view line);
  void Point(Columns& columns);
  void Setup(Columns& columns);
  void TargetHeight(Columns& columns);
  void Orientation(Columns& columns);
  void Shot(Columns& columns);

  InstrumentJob job_;
  JobBuilder rows_{job_};
  Units units_;
  bool horizonZero_ = false;
  std::map<std::string, std::array<double, 3>, std::less<>> known_;
  std::optional<std::array<double, 3>> station_;
  std::size_t stationAt_ = 0;
  double instrumentHeight_ = 0.0;
  std::optional<double> targetHeight_;
  double orientation_ = 0.0;
  std::string backsightName_;  // the 07 record's backsight: readings of it are the set-up's backsight readings
  // The record being read.
  std::string key_;
  RecordValues values_{0};
};

std::optional<double> Reader::Length(std::string_view field) {
  return values_.Length(field, MetresPer(units_.length), key_);
}

std::optional<double> Reader::Angle(std::string_view field) { return values_.Angle(field, units_.angle, key_); }

std::optional<std::array<double, 3>> Reader::Coordinates(Columns& columns) {
  const auto first = Length(columns.Take(units_.layout.value));
  const auto second = Length(columns.Take(units_.layout.value));
  const auto height = Length(columns.Take(units_.layout.value));
  if (!first || !second) return std::nullopt;
  return units_.eastFirst ? std::array{*second, *first, height.value_or(0.0)}
                          : std::array{*first, *second, height.value_or(0.0)};
}

void Reader::Header(std::string_view line) {
  const auto read = HeaderUnits(line);
  values_.Require(read.has_value(), key_);
  if (!read) return;
  units_ = *read;
  job_.lengthStated = true;
}

void Reader::Point(Columns& columns) {
  const std::string_view name = columns.Take(units_.layout.id);
  const auto point = Coordinates(columns);
  values_.Require(!name.empty() && point, key_);
  if (values_.Failed()) return;
  known_[std::string(name)] = *point;
  rows_.Coordinates(name, std::nullopt, columns.Take(kDescription), *point);
}

void Reader::Setup(Columns& columns) {
  const std::string_view name = columns.Take(units_.layout.id);
  auto given = Coordinates(columns);
  const auto height = Length(columns.Take(units_.layout.value));
  values_.Require(!name.empty(), key_);
  if (values_.Failed()) return;
  if (given) {
    known_[std::string(name)] = *given;
  } else if (const auto at = known_.find(name); at != known_.end()) {
    given = at->second;
  }
  station_ = given;
  instrumentHeight_ = height.value_or(0.0);
  orientation_ = 0.0;
  backsightName_.clear();
  stationAt_ = rows_.Station(name, height, columns.Take(kDescription), station_);
}

void Reader::TargetHeight(Columns& columns) {
  const auto height = Length(columns.Take(units_.layout.value));
  if (!values_.Failed()) targetHeight_ = height;
}

void Reader::Orientation(Columns& columns) {
  columns.Take(units_.layout.id);  // the station, as the set-up before it names it
  const std::string_view backsight = columns.Take(units_.layout.id);
  auto azimuth = Angle(columns.Take(units_.layout.value));
  const auto circle = Angle(columns.Take(units_.layout.value));
  if (values_.Failed()) return;
  const auto target = known_.find(backsight);
  if (!azimuth && station_ && target != known_.end()) azimuth = AzimuthBetween(*station_, target->second);
  if (azimuth) orientation_ = *azimuth - circle.value_or(0.0);
  if (azimuth && job_.setups > 0) rows_.StateOrientation(stationAt_);
  backsightName_ = backsight;
  if (target != known_.end()) rows_.Backsight(backsight, std::nullopt, "", target->second);
}

void Reader::Shot(Columns& columns) {
  columns.Take(units_.layout.id);  // the station
  const std::string_view name = columns.Take(units_.layout.id);
  const auto slope = Length(columns.Take(units_.layout.value));
  const auto va = Angle(columns.Take(units_.layout.value));
  const std::string_view haText = columns.Take(units_.layout.value);
  const auto ha = Angle(haText);
  values_.Require(!name.empty() && ha, key_);
  if (values_.Failed()) return;
  // From the horizon, 90 minus the angle is the zenith angle in either face.
  double zenith = va ? (horizonZero_ ? survey::NormalizeDegrees(90.0 - *va) : *va) : 90.0;
  double hz = *ha + orientation_;
  rows_.Observation(name, targetHeight_, columns.Take(kDescription), hz, zenith, slope,
                    ResolvesTenths(haText, units_.angle));
  if (!backsightName_.empty() && name == backsightName_) rows_.BacksightForLast();
  ToFirstFace(hz, zenith);
  if (station_ && slope) {
    known_[std::string(name)] =
        PolarPoint(*station_, instrumentHeight_, targetHeight_.value_or(0.0), hz, zenith, *slope);
  }
}

JobRead Reader::Read(std::string_view bytes) {
  const std::vector<SourceLine> lines = SplitSourceLines(bytes);
  rows_.Reserve(lines.size());
  for (const SourceLine& line : lines) {
    rows_.AtLine(line.number);
    const auto type = TypeOf(line.text);
    key_ = std::string(line.text.substr(0, std::min<std::size_t>(4, line.text.size())));
    if (!type || std::find(kKnown.begin(), kKnown.end(), *type) == kKnown.end()) {
      job_.skipped.push_back(UnknownRecord(line.number, key_));
      continue;
    }
    Columns columns(line.text);
    values_ = RecordValues(line.number);
    if (*type == "00") {
      // Values read in units the file does not give would all be wrong.
      Header(line.text);
      if (values_.Failed()) return {std::nullopt, values_.Failure()};
    } else if (*type == "06") {
      // The scale factor of grid over ground distances, for the reduction to apply.
      if (const auto scale = values_.Length(columns.Take(16), 1.0, key_)) job_.job.scaleFactor = scale;
    } else if (*type == "01") {
      horizonZero_ = line.text.size() > 50 && line.text[50] == '2';
    } else if (*type == "08") {
      Point(columns);
    } else if (*type == "02") {
      Setup(columns);
    } else if (*type == "03") {
      TargetHeight(columns);
    } else if (*type == "07") {
      Orientation(columns);
    } else if (*type == "09") {
      Shot(columns);
    }
    // A record that cannot be read is listed like one of an unknown kind; the rest of the file is still sound.
    if (values_.Failed()) job_.skipped.push_back(values_.Failure());
  }
  return Finish(std::move(job_), units_.length, units_.angle);
}

JobRead Read(std::string_view bytes, const ReadOptions& options) { return Reader(options).Read(bytes); }

constexpr std::string_view kExtensions[] = {"sdr"};

}  // namespace

InstrumentFormat SdrFormat() { return {"sdr", "Sokkia SDR33", kExtensions, Detect, Read}; }

}  // namespace quorvane::formats

// Nikon RAW data format V2.00 (also written by Trimble M3 and others):
// comma-separated records led by a two-letter key.
//   CO  comments; the header's "Dist Units:", "Angle Units:", "Zero VA:",
//       "Coord Order:" and "HA Raw data:" lines give the units and conventions
//   ST  station, (code), backsight, (code), instrument height, backsight
//       azimuth, circle reading on the backsight
//   F1/F2  backsight shot: point, target height, slope distance, HA, VA, time
//   SS/CP  shot: point, target height, slope distance, HA, VA, time, code
//   SO  stake-out shot: point, design point, then as SS
//   UP/UC/MP/MC/CC/RE/KI  given coordinates: point, (point id), three
//       coordinates, code. Uploaded, keyed in, calculated or resected, each
//       is a point the instrument was given or worked out, so a station
//       named by one stands there.
// A leading "*" marks a record that a later one superseded.
#include <algorithm>
#include <array>
#include <cmath>

#include "formats/format_units.h"

namespace quorvane::formats {
namespace {

constexpr std::array<std::string_view, 14> kKeys = {"CO", "ST", "F1", "F2", "SS", "CP", "SO",
                                                    "UP", "UC", "MP", "MC", "CC", "RE", "KI"};
constexpr std::array<std::string_view, 7> kCoordinateKeys = {"UP", "UC", "MP", "MC", "CC", "RE", "KI"};

bool IsCoordinateKey(std::string_view key) {
  return std::find(kCoordinateKeys.begin(), kCoordinateKeys.end(), key) != kCoordinateKeys.end();
}

bool NumericOrEmpty(std::string_view field) { return field.empty() || ParseNumber(field).has_value(); }

bool Matches(std::string_view line) {
  if (line.starts_with('*')) line.remove_prefix(1);
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() < 2 || std::find(kKeys.begin(), kKeys.end(), fields[0]) == kKeys.end()) return false;
  const auto numeric = [&](std::initializer_list<std::size_t> at) {
    return std::all_of(at.begin(), at.end(),
                       [&](std::size_t i) { return i < fields.size() && NumericOrEmpty(fields[i]); });
  };
  const std::string_view key = fields[0];
  if (key == "CO") return true;
  if (key == "ST") return numeric({5, 6, 7});
  if (key == "SO") return numeric({3, 4, 5, 6});
  if (IsCoordinateKey(key)) return numeric({3, 4});
  return numeric({2, 3, 4, 5});
}

bool Anchor(std::string_view line) { return line.starts_with("CO,Nikon RAW data format"); }

Detection Detect(std::string_view head) { return DetectByLines(head, Matches, "CO, ST, F1, SS, UP, MP", Anchor); }

std::string_view AfterColon(std::string_view text) {
  const std::size_t colon = text.find(':');
  return colon == std::string_view::npos ? std::string_view() : TrimBlanks(text.substr(colon + 1));
}

class Reader {
 public:
  explicit Reader(const ReadOptions& options) : lengthUnit_(options.assumedLength) { job_.lengthStated = false; }
  JobRead Read(std::string_view bytes);

 private:
  std::string_view Field(std::size_t i) const { return i < fields_.size() ? fields_[i] : std::string_view(); }
  std::optional<double> Length(std::size_t i);
  std::optional<double> Angle(std::size_t i);
  void Comment(std::string_view line);
  void Point(std::string_view key);
  void Setup();
  void Shot(std::string_view key);

  InstrumentJob job_;
  JobBuilder rows_{job_};
  LengthUnit lengthUnit_;
  AngleUnit angleUnit_ = AngleUnit::Dms;
  bool zenithZero_ = true;
  bool eastFirst_ = false;
  bool azimuthReadings_ = false;
  PointsByName known_;
  std::optional<std::array<double, 3>> station_;
  double instrumentHeight_ = 0.0;
  double orientation_ = 0.0;
  // The record being read.
  std::vector<std::string_view> fields_;
  RecordValues values_{0};
};

std::optional<double> Reader::Length(std::size_t i) {
  return values_.Length(Field(i), MetresPer(lengthUnit_), Field(0));
}

std::optional<double> Reader::Angle(std::size_t i) { return values_.Angle(Field(i), angleUnit_, Field(0)); }

void Reader::Comment(std::string_view line) {
  const std::string_view text = line.size() > 3 ? line.substr(3) : std::string_view();
  const std::string_view value = AfterColon(text);
  if (text.starts_with("Dist Units")) {
    lengthUnit_ = value.starts_with("US")                                ? LengthUnit::UsFeet
                  : value.starts_with("Feet") || value.starts_with("Ft") ? LengthUnit::Feet
                                                                         : LengthUnit::Metres;
    job_.lengthStated = true;
  } else if (text.starts_with("Angle Units")) {
    angleUnit_ = value.starts_with("Gon") || value.starts_with("Grad") ? AngleUnit::Gon
                 : value.starts_with("Mil")                            ? AngleUnit::Mil
                 : value.starts_with("Deg")                            ? AngleUnit::Degrees
                                                                       : AngleUnit::Dms;
  } else if (text.starts_with("Zero VA")) {
    zenithZero_ = !value.starts_with("Hor");
  } else if (text.starts_with("Coord Order")) {
    eastFirst_ = value.starts_with("E");
  } else if (text.starts_with("HA Raw data")) {
    azimuthReadings_ = value.starts_with("Azimuth");
  }
}

void Reader::Point(std::string_view key) {
  const auto first = Length(3);
  const auto second = Length(4);
  const auto third = Length(5);
  values_.Require(first && second, key);
  if (values_.Failed()) return;
  const std::array<double, 3> nez =
      eastFirst_ ? std::array{*second, *first, third.value_or(0.0)} : std::array{*first, *second, third.value_or(0.0)};
  known_.Set(Field(1), nez);
  rows_.Coordinates(Field(1), std::nullopt, Field(6), nez);
}

void Reader::Setup() {
  const auto height = Length(5);
  const auto azimuth = Angle(6);
  const auto circle = Angle(7);
  if (values_.Failed()) return;
  station_ = known_.Find(Field(1));
  instrumentHeight_ = height.value_or(0.0);
  const std::size_t stationAt = rows_.Station(Field(1), height, Field(2), station_);
  orientation_ = azimuthReadings_ ? 0.0 : azimuth.value_or(0.0) - circle.value_or(0.0);
  if (azimuth || azimuthReadings_) rows_.StateOrientation(stationAt);
  if (const auto target = known_.Find(Field(3))) rows_.Backsight(Field(3), std::nullopt, Field(4), *target);
}

// F1/F2, SS, CP and SO: SO carries the design point before the target height.
void Reader::Shot(std::string_view key) {
  const std::size_t shift = key == "SO" ? 1 : 0;
  const auto height = Length(2 + shift);
  const auto slope = Length(3 + shift);
  const auto ha = Angle(4 + shift);
  const auto va = Angle(5 + shift);
  values_.Require(ha.has_value(), key);
  if (values_.Failed()) return;
  // Angles are in degrees by now, so an angle from the horizon is 90 minus it from the zenith.
  double zenith = va ? (zenithZero_ ? *va : 90.0 - *va) : 90.0;
  double hz = *ha + orientation_;
  rows_.Observation(Field(1), height, Field(7 + shift), hz, zenith, slope,
                    ResolvesTenths(Field(4 + shift), angleUnit_));
  if (key == "F1" || key == "F2") rows_.BacksightForLast();
  ToFirstFace(hz, zenith);
  if (station_ && slope) {
    known_.Set(Field(1), PolarPoint(*station_, instrumentHeight_, height.value_or(0.0), hz, zenith, *slope));
  }
}

JobRead Reader::Read(std::string_view bytes) {
  const std::vector<SourceLine> lines = SplitSourceLines(bytes);
  rows_.Reserve(lines.size());
  for (const SourceLine& line : lines) {
    rows_.AtLine(line.number);
    if (line.text.starts_with('*')) continue;
    fields_ = SplitFields(line.text);
    const std::string_view key = fields_[0];
    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) {
      job_.skipped.push_back(UnknownRecord(line.number, key.substr(0, 8)));
      continue;
    }
    values_ = RecordValues(line.number);
    const std::size_t firstRecord = job_.job.records.size();
    if (key == "CO") {
      Comment(line.text);
    } else if (IsCoordinateKey(key)) {
      Point(key);
    } else if (key == "ST") {
      Setup();
    } else {
      Shot(key);
    }
    for (std::size_t i = firstRecord; i < job_.job.records.size(); ++i) job_.job.records[i].line = line.number;
    // A record that cannot be read is listed like one of an unknown kind; the rest of the file is still sound.
    if (values_.Failed()) job_.skipped.push_back(values_.Failure());
  }
  return Finish(std::move(job_), lengthUnit_, angleUnit_);
}

JobRead Read(std::string_view bytes, const ReadOptions& options) { return Reader(options).Read(bytes); }

constexpr std::string_view kExtensions[] = {"raw"};

}  // namespace

InstrumentFormat NikonFormat() { return {"nikon", "Nikon RAW V2.00", kExtensions, Detect, Read}; }

}  // namespace quorvane::formats

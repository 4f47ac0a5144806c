// GTS-7 text, as our own Save writes it and as other field software does:
// a keyword blank-filled to 8 characters, then comma-separated values.
//   UNITS len,ang   M or F (feet), D (D.MMSS) or G (gon)
//   STN pt,ih,code  a set-up; the XYZ after it gives its coordinates
//   BKB pt,az,hz    backsight azimuth and the circle reading on it; an XYZ
//                   after it gives the backsight's coordinates
//   BS pt,th        the backsight; an XYZ after it gives its coordinates
//   SS/FS pt,th,code   an observed point; HV, SD, HD or XYZ after it
//   HV ha,va   SD ha,va,sd   HD ha,hd,vd   XYZ x,y,z (x east, y north)
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "formats/format_units.h"

namespace quorvane::formats {
namespace {

constexpr std::array<std::string_view, 13> kKeys = {"JOB", "INST", "UNITS", "STN", "XYZ", "BKB", "BS",
                                                    "SS",  "FS",   "HV",    "SD",  "HD",  "NOTE"};

// The keyword of a line shaped as GTS-7, or nothing.
std::optional<std::string_view> KeyOf(std::string_view line) {
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string_view key = line.substr(0, end);
  if (key.empty() || key.size() > 7 || std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) return std::nullopt;
  if (line.size() > key.size()) {
    // Blanks up to the eighth column, then the values: our measurement text puts a comma there.
    if (line.size() <= 8 || line.substr(key.size(), 8 - key.size()).find_first_not_of(' ') != std::string_view::npos ||
        line[8] == ',' || line[8] == ' ') {
      return std::nullopt;
    }
  }
  return key;
}

bool Matches(std::string_view line) { return KeyOf(line).has_value(); }
bool Anchor(std::string_view line) { return line.starts_with("UNITS   ") || line.starts_with("JOB     "); }

Detection Detect(std::string_view head) {
  return DetectByLines(head, Matches, "JOB, UNITS, STN, XYZ, BS, SS, HV, SD", Anchor);
}

struct Pending {
  std::string_view key;  // STN, BKB, BS, SS or FS
  std::string_view name;
  std::optional<double> height;
  std::string_view code;
  std::size_t stationRow = 0;
};

class Reader {
 public:
  explicit Reader(const ReadOptions& options) : lengthUnit_(options.assumedLength) { job_.lengthStated = false; }
  JobRead Read(std::string_view bytes);

 private:
  std::string_view Field(std::size_t i) const { return i < fields_.size() ? fields_[i] : std::string_view(); }
  std::optional<double> Length(std::size_t i);
  // An angle the record cannot do without: an empty one is a failure too.
  std::optional<double> Angle(std::size_t i);
  void Units();
  void Setup();
  void Orientation();
  void Target();
  void Coordinates();
  void Reading();

  InstrumentJob job_;
  JobBuilder rows_{job_};
  LengthUnit lengthUnit_;
  AngleUnit angleUnit_ = AngleUnit::Dms;
  double orientation_ = 0.0;
  std::size_t stationAt_ = 0;
  bool stationSeen_ = false;
  std::optional<Pending> pending_;
  // The record being read.
  std::string_view key_;
  std::vector<std::string_view> fields_;
  RecordValues values_{0};
};

std::optional<double> Reader::Length(std::size_t i) { return values_.Length(Field(i), MetresPer(lengthUnit_), key_); }

std::optional<double> Reader::Angle(std::size_t i) {
  const auto value = ParseAngle(Field(i), angleUnit_);
  if (!value) values_.Fail(TextId::FormatExpectedAngle, std::string(key_));
  return value;
}

void Reader::Units() {
  lengthUnit_ = Field(0).starts_with('F') ? LengthUnit::Feet : LengthUnit::Metres;
  job_.lengthStated = true;
  angleUnit_ = Field(1).starts_with('G') ? AngleUnit::Gon : AngleUnit::Dms;
}

void Reader::Setup() {
  const auto height = Length(1);
  if (values_.Failed()) {
    pending_.reset();  // its XYZ is not this set-up's
    return;
  }
  stationAt_ = rows_.Station(Field(0), height, Field(2), std::nullopt);
  stationSeen_ = true;
  pending_ = Pending{"STN", Field(0), height, Field(2), stationAt_};
  orientation_ = 0.0;
}

void Reader::Orientation() {
  const auto azimuth = Angle(1);
  const auto circle = Field(2).empty() ? std::optional<double>(0.0) : Angle(2);
  if (azimuth && circle) orientation_ = *azimuth - *circle;
  if (azimuth && circle && stationSeen_) rows_.StateOrientation(stationAt_);
  // Its XYZ, if one follows, is the backsight point's: it keeps the name BKB gives.
  pending_ = Pending{"BKB", Field(0), std::nullopt, {}};
  if (values_.Failed()) pending_.reset();
}

void Reader::Target() {
  const auto height = Length(1);
  pending_ = Pending{key_, Field(0), height, Field(2)};
  // The point cannot be read: what follows it is not given its name.
  if (values_.Failed()) pending_.reset();
}

void Reader::Coordinates() {
  const auto x = Length(0);
  const auto y = Length(1);
  const auto z = Length(2);
  values_.Require(x && y, "XYZ");
  if (values_.Failed()) return;
  const std::array<double, 3> nez = {*y, *x, z.value_or(0.0)};
  if (pending_ && pending_->key == "STN") {
    rows_.SetStationCoordinates(pending_->stationRow, nez);
  } else if (pending_ && (pending_->key == "BS" || pending_->key == "BKB")) {
    rows_.Backsight(pending_->name, pending_->height, pending_->code, nez);
  } else {
    rows_.Coordinates(pending_ ? pending_->name : "", pending_ ? pending_->height : std::nullopt,
                      pending_ ? pending_->code : "", nez);
  }
  pending_.reset();
}

// HV, SD or HD: the reading on the point the record before it named.
void Reader::Reading() {
  const bool tenths = ResolvesTenths(Field(0), angleUnit_);
  const auto ha = Angle(0);
  std::optional<double> zenith;
  std::optional<double> slope;
  if (key_ == "HD") {
    const auto horizontal = Length(1);
    const auto vertical = Length(2);
    if (horizontal) {
      zenith = std::atan2(*horizontal, vertical.value_or(0.0)) * 180.0 / std::numbers::pi;
      slope = std::hypot(*horizontal, vertical.value_or(0.0));
    }
  } else {
    zenith = Angle(1);
    if (key_ == "SD") slope = Length(2);
  }
  values_.Require(ha && zenith, key_);
  if (values_.Failed()) return;
  const bool named = pending_ && pending_->key != "STN" && pending_->key != "BKB";
  const bool backsight = named && pending_->key == "BS";
  // A zenith angle worked out from HD and VD keeps tenths of a second, so the point stays where the file puts it.
  rows_.Observation(named ? pending_->name : "", named ? pending_->height : std::nullopt, named ? pending_->code : "",
                    *ha + orientation_, *zenith, slope, tenths || key_ == "HD");
  if (backsight) rows_.BacksightForLast();
  pending_.reset();
}

JobRead Reader::Read(std::string_view bytes) {
  const std::vector<SourceLine> lines = SplitSourceLines(bytes);
  rows_.Reserve(lines.size());
  for (const SourceLine& line : lines) {
    const auto key = KeyOf(line.text);
    if (!key) {
      job_.skipped.push_back(UnknownRecord(line.number, line.text.substr(0, 8)));
      continue;
    }
    key_ = *key;
    // A point's values follow on the lines after the one that names it: its record is that line's.
    if (key_ != "XYZ" && key_ != "HV" && key_ != "SD" && key_ != "HD") rows_.AtLine(line.number);
    fields_ = line.text.size() > 8 ? SplitFields(line.text.substr(8)) : std::vector<std::string_view>{};
    values_ = RecordValues(line.number);
    if (key_ == "UNITS") {
      Units();
    } else if (key_ == "STN") {
      Setup();
    } else if (key_ == "BKB") {
      Orientation();
    } else if (key_ == "BS" || key_ == "SS" || key_ == "FS") {
      Target();
    } else if (key_ == "XYZ") {
      Coordinates();
    } else if (key_ == "HV" || key_ == "SD" || key_ == "HD") {
      Reading();
    }
    // A record that cannot be read is listed like one of an unknown kind; the rest of the file is still sound.
    if (values_.Failed()) job_.skipped.push_back(values_.Failure());
  }
  return Finish(std::move(job_), lengthUnit_, angleUnit_);
}

JobRead Read(std::string_view bytes, const ReadOptions& options) { return Reader(options).Read(bytes); }

constexpr std::string_view kExtensions[] = {"gt7", "txt"};

}  // namespace

InstrumentFormat Gts7Format() { return {"gts7", "GTS-7", kExtensions, Detect, Read}; }

}  // namespace quorvane::formats

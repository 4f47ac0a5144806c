// Carlson SurvCE / SurvStar RW5: comma-separated records, a two-letter
// record key, then fields each led by a two-letter field code.
//   MO  AD azimuth direction (0 from north, 1 from south), UN 0 feet /
//       1 metres / 2 US survey feet, AU 0 degrees (D.MMSS) / 1 gon
//   OC  OP station, N/E/EL its coordinates     LS  HI instrument, HR rod height
//   BK  OP station, BP backsight, BS its azimuth (empty: from coordinates), BC circle
//   BD BR FD FR SS TR  OP, FP point, AR angle right or AZ azimuth, ZE zenith or
//       VA vertical angle (from the horizon), SD slope or HD horizontal distance
//   SP  PN point, N/E/EL
// A field "--" holds the note (our point code); a line starting with "--"
// is a comment, deleted records included.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "formats/format_units.h"

namespace quorvane::formats {
namespace {

constexpr std::array<std::string_view, 16> kKeys = {"JB", "MO", "OC", "LS", "BK",  "BD", "BR", "FD",
                                                    "FR", "SS", "TR", "SP", "GPS", "GS", "DP", "NO"};
constexpr std::array<std::string_view, 6> kShots = {"BD", "BR", "FD", "FR", "SS", "TR"};

bool IsFieldCode(std::string_view field) {
  if (field.starts_with("--") || field.empty()) return true;
  return field.size() >= 2 && field[0] >= 'A' && field[0] <= 'Z' &&
         ((field[1] >= 'A' && field[1] <= 'Z') || field[1] == ' ');
}

bool Matches(std::string_view line) {
  if (line.starts_with("--")) return true;
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() < 2 || std::find(kKeys.begin(), kKeys.end(), fields[0]) == kKeys.end()) return false;
  return std::all_of(fields.begin() + 1, fields.end(), IsFieldCode) &&
         std::any_of(fields.begin() + 1, fields.end(), [](std::string_view f) { return f.size() > 2; });
}

bool Anchor(std::string_view line) { return line.starts_with("MO,") || line.starts_with("JB,"); }

Detection Detect(std::string_view head) { return DetectByLines(head, Matches, "JB, MO, OC, LS, BK, SS, SP", Anchor); }

// A record's fields as code and value, the first of a code counting; the note under "--".
// A few fields a record: a list searched in turn beats any tree.
// Codes are two bytes, compared as one number: a record is looked up a dozen times.
using FieldCode = std::uint16_t;
constexpr FieldCode CodeOf(std::string_view code) {
  return static_cast<FieldCode>(static_cast<unsigned char>(code[0]) << 8 | static_cast<unsigned char>(code[1]));
}
using Fields = std::vector<std::pair<FieldCode, std::string_view>>;

// The record key: the line up to its first comma.
std::string_view KeyOf(std::string_view line) { return TrimBlanks(line.substr(0, line.find(','))); }

void FieldsOf(std::string_view line, Fields& fields) {
  fields.clear();
  // Walked in place: a list of the parts for every line would cost an allocation a record.
  for (std::size_t at = line.find(','); at != std::string_view::npos;) {
    const std::size_t next = line.find(',', at + 1);
    const std::string_view part =
        TrimBlanks(line.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
    at = next;
    if (part.size() < 2) continue;
    const FieldCode code = CodeOf(part);
    if (std::none_of(fields.begin(), fields.end(), [&](const auto& field) { return field.first == code; }))
      fields.emplace_back(code, TrimBlanks(part.substr(2)));
  }
}

class Reader {
 public:
  explicit Reader(const ReadOptions& options) : lengthUnit_(options.assumedLength) { job_.lengthStated = false; }
  JobRead Read(std::string_view bytes);

 private:
  std::string_view Text(std::string_view code) const;
  std::optional<double> Length(std::string_view code);
  std::optional<double> Angle(std::string_view code);
  // An azimuth the file states, turned to one from north.
  std::optional<double> Azimuth(std::string_view code);
  std::optional<std::array<double, 3>> Coordinates();
  void Mode();
  void Point();
  void Setup();
  void Heights();
  void Backsight();
  void Shot(std::string_view key);

  InstrumentJob job_;
  JobBuilder rows_{job_};
  LengthUnit lengthUnit_;
  AngleUnit angleUnit_ = AngleUnit::Dms;
  bool fromSouth_ = false;  // MO's AD1: the file's azimuths are counted from south
  PointsByName known_;
  std::optional<std::array<double, 3>> station_;
  std::size_t stationRow_ = 0;
  double instrumentHeight_ = 0.0;
  double rodHeight_ = 0.0;
  double orientation_ = 0.0;
  // The record being read.
  Fields fields_;
  RecordValues values_{0};
};

std::string_view Reader::Text(std::string_view code) const {
  const auto at = std::find_if(fields_.begin(), fields_.end(),
                               [wanted = CodeOf(code)](const auto& field) { return field.first == wanted; });
  return at == fields_.end() ? std::string_view() : at->second;
}

std::optional<double> Reader::Length(std::string_view code) {
  return values_.Length(Text(code), MetresPer(lengthUnit_), TrimBlanks(code));
}

std::optional<double> Reader::Angle(std::string_view code) { return values_.Angle(Text(code), angleUnit_, code); }

std::optional<double> Reader::Azimuth(std::string_view code) {
  const auto azimuth = Angle(code);
  return azimuth && fromSouth_ ? std::optional<double>(*azimuth + 180.0) : azimuth;
}

std::optional<std::array<double, 3>> Reader::Coordinates() {
  const auto north = Length("N ");
  const auto east = Length("E ");
  const auto height = Length("EL");
  if (!north || !east) return std::nullopt;
  return std::array<double, 3>{*north, *east, height.value_or(0.0)};
}

void Reader::Mode() {
  const std::string_view un = Text("UN");
  if (!un.empty()) {
    lengthUnit_ = un == "0" ? LengthUnit::Feet : un == "2" ? LengthUnit::UsFeet : LengthUnit::Metres;
    job_.lengthStated = true;
  }
  // The scale factor of grid over ground distances, for the reduction to apply.
  if (const auto scale = values_.Length(Text("SF"), 1.0, "SF")) job_.job.scaleFactor = scale;
  angleUnit_ = Text("AU") == "1" ? AngleUnit::Gon : AngleUnit::Dms;
  fromSouth_ = Text("AD") == "1";
}

void Reader::Point() {
  const auto point = Coordinates();
  values_.Require(point.has_value(), "SP");
  if (values_.Failed()) return;
  known_.Set(Text("PN"), *point);
  rows_.Coordinates(Text("PN"), std::nullopt, Text("--"), *point);
}

void Reader::Setup() {
  auto given = Coordinates();
  if (values_.Failed()) return;
  if (given) {
    known_.Set(Text("OP"), *given);
  } else {
    given = known_.Find(Text("OP"));
  }
  station_ = given;
  stationRow_ = rows_.Station(Text("OP"), std::nullopt, Text("--"), station_);
  orientation_ = 0.0;
}

void Reader::Heights() {
  const auto hi = Length("HI");
  const auto hr = Length("HR");
  if (values_.Failed()) return;
  if (hi) {
    instrumentHeight_ = *hi;
    if (job_.setups > 0) rows_.SetStationHeight(stationRow_, *hi);
  }
  if (hr) rodHeight_ = *hr;
}

void Reader::Backsight() {
  const auto circle = Angle("BC");
  auto azimuth = Azimuth("BS");
  if (values_.Failed()) return;
  const auto target = known_.Find(Text("BP"));
  if (!azimuth && station_ && target) azimuth = AzimuthBetween(*station_, *target);
  if (azimuth) orientation_ = *azimuth - circle.value_or(0.0);
  if (azimuth && job_.setups > 0) rows_.StateOrientation(stationRow_);
  if (target) rows_.Backsight(Text("BP"), std::nullopt, "", *target);
}

void Reader::Shot(std::string_view key) {
  const auto right = Angle("AR");
  const auto azimuth = Azimuth("AZ");
  const auto zenith = Angle("ZE");
  const auto vertical = Angle("VA");
  auto slope = Length("SD");
  const auto horizontal = Length("HD");
  const auto rod = Length("HR");
  values_.Require(right || azimuth, key);
  if (values_.Failed()) return;
  const double z = zenith ? *zenith : vertical ? 90.0 - *vertical : 90.0;
  const double sine = std::sin(z * std::numbers::pi / 180.0);
  if (!slope && horizontal && std::fabs(sine) > 1e-9) slope = *horizontal / sine;
  double hz = azimuth ? *azimuth : *right + orientation_;
  double zz = z;
  const double height = rod.value_or(rodHeight_);
  rows_.Observation(Text("FP"), height, Text("--"), hz, zz, slope,
                    ResolvesTenths(Text(azimuth ? "AZ" : "AR"), angleUnit_));
  // BD and BR are the readings on the backsight the BK record names.
  if (key == "BD" || key == "BR") rows_.BacksightForLast();
  ToFirstFace(hz, zz);
  if (station_ && slope) known_.Set(Text("FP"), PolarPoint(*station_, instrumentHeight_, height, hz, zz, *slope));
}

JobRead Reader::Read(std::string_view bytes) {
  const std::vector<SourceLine> lines = SplitSourceLines(bytes);
  rows_.Reserve(lines.size());
  known_.Reserve(lines.size());
  for (const SourceLine& line : lines) {
    rows_.AtLine(line.number);
    if (line.text.starts_with("--")) continue;
    const std::string_view key = KeyOf(line.text);
    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) {
      job_.skipped.push_back(UnknownRecord(line.number, key.substr(0, 8)));
      continue;
    }
    FieldsOf(line.text, fields_);
    values_ = RecordValues(line.number);
    if (key == "MO") {
      Mode();
    } else if (key == "SP") {
      Point();
    } else if (key == "OC") {
      Setup();
    } else if (key == "LS") {
      Heights();
    } else if (key == "BK") {
      Backsight();
    } else if (std::find(kShots.begin(), kShots.end(), key) != kShots.end()) {
      Shot(key);
    }
    // A record that cannot be read is listed like one of an unknown kind; the rest of the file is still sound.
    if (values_.Failed()) job_.skipped.push_back(values_.Failure());
  }
  return Finish(std::move(job_), lengthUnit_, angleUnit_);
}

JobRead Read(std::string_view bytes, const ReadOptions& options) { return Reader(options).Read(bytes); }

constexpr std::string_view kExtensions[] = {"rw5"};

}  // namespace

InstrumentFormat Rw5Format() { return {"rw5", "Carlson RW5", kExtensions, Detect, Read}; }

}  // namespace quorvane::formats

#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/length_units.h"
#include "model/result.h"
#include "model/table.h"

namespace quorvane::survey {

// Coordinates in metres: N, E and a height when one is known.
struct Position {
  double n = 0;
  double e = 0;
  double z = 0;
  bool hasZ = false;
};

// A set-up (STA), a backsight point with coordinates (SS), a coordinate
// record (SC), an observation with or without a distance (SD, SA).
enum class RecordKind : std::uint8_t { Station, Backsight, Coordinates, Observation };

// A point whose coordinates are given: from the job (stations, SS and SC
// records) or from a control list.
struct KnownPoint {
  std::string name;
  double n = 0;
  double e = 0;
  double z = 0;
  bool hasZ = false;
  // Where it was given: the job's row, or the control list's row (its line
  // in the file); 0 when neither says.
  int row = 0;
};

// One record of a job, in the order the field book gives them.
//
// A station, backsight or coordinate record has coordinates; an observation
// has angles and perhaps a distance. No record has both, so they share the
// same three numbers: a million records are each written once, and every
// byte of one is memory the system must clear first. Its kind says which
// they are: a record's values are read and set only as its kind allows, so
// a station's N is never taken for an angle, nor its Z overwritten by a
// distance. Set the kind before the values.
class JobRecord {
 public:
  std::string name;
  std::string code;
  // Where it came from: the table row of its point row, and the file's line
  // (0 when it came from a table).
  int row = 0;
  int line = 0;
  RecordKind kind = RecordKind::Observation;
  // Digits of an arc-second the angles are written with in the table.
  std::uint8_t secondDecimals = 0;
  // An observation the job declares a backsight of its set-up: such
  // observations orient the set-up, and any other of a known point checks it.
  bool backsight = false;
  // A station whose circle the file states oriented (an azimuth set on the
  // instrument or recorded for the set-up): its readings are azimuths
  // already, so it needs no backsight observation.
  bool orientationStated = false;

  // A station's instrument height, a target height otherwise; empty when
  // the record gives none, which counts as zero. NaN: a station's height
  // was given but could not be read, so none of its shots has a height.
  std::optional<double> Height() const { return Has(kHeight) ? std::optional<double>(height_) : std::nullopt; }
  void SetHeight(std::optional<double> height) {
    Set(kHeight, height.has_value());
    height_ = height.value_or(0);
  }

  // A station's, backsight's or coordinate record's coordinates, if recorded.
  std::optional<Position> Coordinates() const {
    if (kind == RecordKind::Observation || !Has(kPosition)) return std::nullopt;
    return Position{values_[0], values_[1], values_[2], Has(kZ)};
  }
  void SetCoordinates(const std::optional<Position>& at) {
    if (kind == RecordKind::Observation) return;
    Set(kPosition, at.has_value());
    Set(kZ, at && at->hasZ);
    values_ = at ? Values{at->n, at->e, at->z} : Values{};
  }

  // An observation: decimal degrees in face one (zenith at most 180, the
  // horizontal angle as the job orients it), the slope distance in metres.
  // Any other record has no angles (NaN) and no distance.
  double Horizontal() const { return IsObservation() ? values_[0] : kNoAngle; }
  double Zenith() const { return IsObservation() ? values_[1] : kNoAngle; }
  std::optional<double> Slope() const {
    return IsObservation() && Has(kSlope) ? std::optional<double>(values_[2]) : std::nullopt;
  }
  void SetAngles(double horizontal, double zenith) {
    if (!IsObservation()) return;
    values_[0] = horizontal;
    values_[1] = zenith;
  }
  void SetSlope(std::optional<double> slope) {
    if (!IsObservation()) return;
    Set(kSlope, slope.has_value());
    values_[2] = slope.value_or(0);
  }

 private:
  using Values = std::array<double, 3>;
  static constexpr double kNoAngle = std::numeric_limits<double>::quiet_NaN();
  bool IsObservation() const { return kind == RecordKind::Observation; }
  enum Flag : std::uint8_t { kHeight = 1, kPosition = 2, kZ = 4, kSlope = 8 };
  bool Has(Flag flag) const { return (flags_ & flag) != 0; }
  void Set(Flag flag, bool on) { flags_ = static_cast<std::uint8_t>(on ? flags_ | flag : flags_ & ~flag); }

  // Beside the public bytes above, so a record takes 112 bytes.
  std::uint8_t flags_ = 0;
  Values values_{};
  double height_ = 0;
};

// What a reader or the table gave that could not become a record; `line`
// is the table row. The reduction lists these among its warnings.
using UnreadRecord = Failure;

// Something a computation could not do, or did with a caveat, about a row
// of the job (0: the job as a whole). The fronts turn it into words.
struct Warning {
  int row = 0;
  Failure what;
  // The line of another maker's file the row's record was read from (0: the
  // job is the table's own), which the fronts name instead of the row.
  int line = 0;
};
inline Warning WarningAt(int row, TextId id, FailureArgs args = {}) {
  return Warning{row, Failure{id, std::move(args), {}, row}};
}

// The units of the file a job was read from, and whether the file states
// them; an angle unit by its option name (dms, deg, gon, mil). A table's job
// is in metres and D.MMSS, as the table holds them.
struct JobUnits {
  LengthUnit length = LengthUnit::Metres;
  bool lengthStated = true;
  std::string angle = "dms";
  bool angleStated = true;
};

// A length in metres as the file's unit gives it: three or four decimals, then
// the unit's symbol when `withUnit`.
std::string FileLength(double metres, const JobUnits& units, int decimals, bool withUnit);

// A job as numbers: what the readers produce, what the table's measurement
// rows are written from and read back into, and what the computations take.
struct Job {
  std::vector<JobRecord> records;
  std::vector<UnreadRecord> unread;  // by row
  // A scale factor the file states for horizontal distances (grid over
  // ground); the reduction applies it unless told otherwise.
  std::optional<double> scaleFactor;
  // The file's units: lengths are quoted in them where the user compares
  // with the file, and an unstated unit was assumed.
  JobUnits units;
};

// Each warning's file line, from the record at its row (jobs read from a
// file carry their lines; a table's rows have none).
void NameFileLines(const Job& job, std::span<Warning> warnings);

// The measurement rows of a table (a point row STA/SS/SC/SA/SD, then its
// NEZ/ENZ/HV/HVD value row) as a job: the table's own files and any table
// the user edited. Rows whose values cannot be read are listed in `unread`
// with their row; a row without a tag is passed over. Observations of a
// set-up's SS points are its declared backsights.
Job JobFromTable(const Table& table);
// The same from the text of a measurement file, a line a row as Open lays
// it out (row 1 the first line), without a table in between: a large job's
// lines become numbers once.
Job JobFromMeasureText(std::string_view text);

}  // namespace quorvane::survey

#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/length_units.h"
#include "model/result.h"
#include "model/texts.h"
#include "survey/observations.h"

namespace quorvane::formats {

// A row of the measurement table: the tag, then columns 2 to 4.
using JobRow = std::array<std::string, 4>;

// What a reader made of another instrument's file: its records as numbers,
// lengths in metres, angles in degrees. Horizontal angles are already
// oriented: a set-up's backsight azimuth and circle reading are folded into
// them, so the records give the coordinates the instrument computed.
struct InstrumentJob {
  survey::Job job;
  std::vector<TextId> units;  // distance unit first, then the angle unit
  int setups = 0;
  int observations = 0;
  int coordinates = 0;
  std::vector<Failure> skipped;  // the lines left out, each with its line and why
  // Whether the file states its length unit; when it does not, its lengths
  // were read in the unit the reader was told to assume (metres unless told).
  bool lengthStated = true;
  // The same for the angle unit: when the file does not state it, the reader
  // was told one, or chose one from the values it read.
  bool angleStated = true;

  // The file's units, and that the table holds metres and D.MMSS.
  std::string UnitsText(Lang lang) const;
  // The records as the table's measurement rows (STA/NEZ, SS/NEZ, SD/HVD,
  // SA/HV, SC/NEZ): angles as D.MMSS text, lengths in metres.
  std::vector<JobRow> Rows() const;
};

// A reader's answer: the job, or why there is none.
struct JobRead {
  std::optional<InstrumentJob> job;
  Failure error;
};

// One line of a file, its framing bytes (STX, ETX, Ctrl-Z, NUL) and
// surrounding blanks removed; numbered from 1 as an editor counts them.
struct SourceLine {
  int number = 0;
  std::string_view text;
};

// The lines of a file ended by CR LF, LF or CR; empty lines are left out.
std::vector<SourceLine> SplitSourceLines(std::string_view bytes);

// The start of a file as the content tests see it: at most `limit` bytes,
// cut after the last line break when the file goes on.
std::string_view HeadOf(std::string_view bytes, std::size_t limit = 4096);

// Comma-separated fields, each without blanks around it.
std::vector<std::string_view> SplitFields(std::string_view text, char separator = ',');

// Angle and length units of a file.
enum class AngleUnit { Dms, Degrees, Gon, Mil };
using quorvane::LengthUnit;

// What a reader is told beside the bytes: the length unit of a file that
// does not state one.
struct ReadOptions {
  LengthUnit assumedLength = LengthUnit::Metres;
  // The angle unit of a file that does not state one; unset: the reader chooses from the values.
  std::optional<AngleUnit> assumedAngle{};
};

TextId UnitText(AngleUnit unit);
TextId UnitText(LengthUnit unit);
// "dms", "deg", "gon" and "mil": the names --angle-units takes and reports state.
using quorvane::UnitSymbol;
std::string_view UnitSymbol(AngleUnit unit);
// The angle units a user may name for a file that states none.
std::optional<AngleUnit> AngleUnitNamed(std::string_view symbol);

// A strict decimal number (optional sign, digits, optional fraction).
std::optional<double> ParseNumber(std::string_view text);
// Digits after the decimal point of a number's text.
int DecimalsOf(std::string_view text);

// An angle's text in `unit` to decimal degrees; D.MMSS needs minutes and
// seconds below 60.
std::optional<double> ParseAngle(std::string_view text, AngleUnit unit);
// Whether an angle text in `unit` resolves tenths of an arc-second.
bool ResolvesTenths(std::string_view text, AngleUnit unit);

// A reader's failures are the core's one failure value with the file's line
// in `line` (0: about the whole file). In words: "line N: what", as every
// front shows the lines a reader stopped at or skipped.
std::string LineFailureText(const Failure& failure, Lang lang);

// A record's "record X is not read".
Failure UnknownRecord(int line, std::string_view key);

// The values of one record as a reader reads them: each names the field it
// comes from, and the first that cannot be read is the record's failure
// (later ones of the same record would only repeat it).
class RecordValues {
 public:
  explicit RecordValues(int line) : line_(line) {}

  // Empty text is no value and no failure.
  std::optional<double> Length(std::string_view text, double toMetres, std::string_view field);
  std::optional<double> Angle(std::string_view text, AngleUnit unit, std::string_view field);
  // Records a failure unless one is recorded already.
  void Fail(TextId id, std::string arg);
  // Without what it needs the record is "expected the fields of a `record` record".
  void Require(bool present, std::string_view record);

  bool Failed() const { return failure_.has_value(); }
  const quorvane::Failure& Failure() const { return *failure_; }

 private:
  int line_;
  std::optional<quorvane::Failure> failure_;
};

// The reader's answer at the end of a file: the job, or that it holds nothing.
JobRead Finish(InstrumentJob job, LengthUnit length, AngleUnit angle);

// A length in metres as decimal text: at least four decimals, more when the
// value needs them (feet convert exactly), at most eight.
std::string LengthText(double metres);

// Builds the records of a job, one at a time, each at the table row it will
// fill. A station's height and coordinates may come after it in the file, so
// they can be set later.
class JobBuilder {
 public:
  explicit JobBuilder(InstrumentJob& job) : job_(job) {}

  // The file line the records pushed from now on are read from.
  void AtLine(int line) { line_ = line; }

  // Room for about this many records (a file's line count), so a large job is not moved as it grows.
  void Reserve(std::size_t records) { job_.job.records.reserve(records); }

  // Returns the index of the station's record.
  // Heights and coordinates in metres; a height the file does not give stays empty.
  std::size_t Station(std::string_view name, std::optional<double> height, std::string_view code,
                      const std::optional<std::array<double, 3>>& nez);
  void SetStationHeight(std::size_t at, double height);
  void SetStationCoordinates(std::size_t at, const std::array<double, 3>& nez);
  // The same with a position that may have no height: the file gave none.
  void SetStationCoordinates(std::size_t at, const survey::Position& position);
  void Backsight(std::string_view name, std::optional<double> height, std::string_view code,
                 const std::array<double, 3>& nez);
  void Backsight(std::string_view name, std::optional<double> height, std::string_view code,
                 const survey::Position& position);
  // Angles in decimal degrees (horizontal oriented, vertical from the zenith),
  // the slope distance in metres; without one the row is SA/HV.
  void Observation(std::string_view name, std::optional<double> height, std::string_view code, double horizontal,
                   double zenith, std::optional<double> slope, bool tenths);
  void Coordinates(std::string_view name, std::optional<double> height, std::string_view code,
                   const std::array<double, 3>& nez);
  void Coordinates(std::string_view name, std::optional<double> height, std::string_view code,
                   const survey::Position& position);
  // Sets the code of the last record when it has none.
  void CodeForLast(std::string_view code);
  // The last record is an observation the file declares a backsight of its set-up.
  void BacksightForLast();
  // The set-up at `at` has its circle oriented by the file (an azimuth stated or set on the instrument).
  void StateOrientation(std::size_t at);

 private:
  survey::JobRecord& Push(survey::RecordKind kind, std::string_view name, std::optional<double> height,
                          std::string_view code);
  InstrumentJob& job_;
  int line_ = 0;
};

// The points a data collector knows while it reads a file, by name: given
// ones and those it computed from shots, the last of a name counting. Most
// names are never asked for again, so they are only listed: a lookup scans
// the newest entries back to the last hashed one, and the entries are hashed
// once the scans have cost as much as hashing them would.
class PointsByName {
 public:
  void Reserve(std::size_t points) { list_.reserve(points); }
  void Set(std::string_view name, const std::array<double, 3>& nez) { list_.push_back({std::string(name), nez}); }
  // Hashing is a cache of the list, so looking up stays a const act.
  std::optional<std::array<double, 3>> Find(std::string_view name) const;

 private:
  struct Entry {
    std::string name;
    std::array<double, 3> nez;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  std::vector<Entry> list_;
  // Where the last entry of each hashed name is: entries before `hashed_` only.
  mutable std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_;
  mutable std::size_t hashed_ = 0;
  mutable std::size_t scanned_ = 0;  // entries compared since the last hashing
};

// Where a point observed from a station lies (oriented azimuth and zenith
// angle in degrees, slope distance, instrument and target heights in metres),
// as a data collector computes it: for a later set-up on that point.
std::array<double, 3> PolarPoint(const std::array<double, 3>& station, double instrumentHeight, double targetHeight,
                                 double azimuth, double zenith, double slope);

// Horizontal angle and zenith angle of a reading in the second face, turned
// to the first: a zenith angle past 180 degrees.
void ToFirstFace(double& horizontal, double& zenith);

// The azimuth from one point to another, in degrees.
double AzimuthBetween(const std::array<double, 3>& from, const std::array<double, 3>& to);

}  // namespace quorvane::formats

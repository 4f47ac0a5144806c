#include "survey/observations.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "model/line_breaks.h"
#include "model/table_ops.h"
#include "model/text_formats.h"
#include "survey/angles.h"

namespace quorvane::survey {
namespace {

// The cells of one row from column 0 (the row number) on: reading a row
// once is cheaper than walking it for every cell.
using Cells = std::array<std::string_view, 5>;

Cells CellsAt(const Table& table, int row) {
  Cells cells;
  table.RowCells(row, cells);
  return cells;
}

// Tags are compared by their first two bytes, as the export picks its
// records, so padded ("STA     ") and bare tags read alike.
std::optional<RecordKind> KindOf(std::string_view tag, bool& withDistance) {
  const std::string_view head = tag.substr(0, 2);
  withDistance = head == "SD";
  if (head == "ST") return RecordKind::Station;
  if (head == "SS") return RecordKind::Backsight;
  if (head == "SC") return RecordKind::Coordinates;
  if (head == "SA" || head == "SD") return RecordKind::Observation;
  return std::nullopt;
}

// The coordinates of a value row: "NEZ" holds N first, "ENZ" E first; a Z
// that is not a number leaves the point without height.
std::optional<Position> PositionOf(const Cells& values) {
  const std::string_view tag = TrimBlanks(values[1]);
  if (tag != "NEZ" && tag != "ENZ") return std::nullopt;
  const bool northFirst = tag == "NEZ";
  const Result<double> n = ParseDouble(values[northFirst ? 2 : 3]);
  const Result<double> e = ParseDouble(values[northFirst ? 3 : 2]);
  if (!n || !e) return std::nullopt;
  Position position{n.Value(), e.Value(), 0, false};
  if (const Result<double> z = ParseDouble(values[4])) {
    position.z = z.Value();
    position.hasZ = true;
  }
  return position;
}

// A height cell: empty is no height given.
Result<std::optional<double>> HeightOf(std::string_view cell) {
  const std::string_view text = TrimBlanks(cell);
  if (text.empty()) return std::optional<double>();
  const Result<double> value = ParseDouble(text);
  if (!value) return Failure{TextId::SurveyBadNumber, {std::string(text)}};
  return std::optional<double>(value.Value());
}

// Digits after the seconds of a D.MMSS text.
std::uint8_t SecondDecimals(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || text.size() - point - 1 <= 4) return 0;
  return static_cast<std::uint8_t>(std::min<std::size_t>(text.size() - point - 5, 6));
}

// An observation's HV/HVD row: angles as D.MMSS, the distance in metres.
// Face two (a zenith angle over 180) is turned to face one.
std::optional<Failure> ReadObservation(JobRecord& record, const Cells& values, bool withDistance) {
  const std::string_view tag = TrimBlanks(values[1]);
  if (!(tag == "HVD" || (tag == "HV" && !withDistance))) {
    return Failure{TextId::SurveyValueRowMissing, {record.name, withDistance ? "HVD" : "HV"}};
  }
  const Result<double> horizontal = ParseDms(values[2]);
  if (!horizontal) return horizontal.Error();
  const Result<double> zenith = ParseDms(values[3]);
  if (!zenith) return zenith.Error();
  if (tag == "HVD") {
    const Result<double> slope = ParseDouble(values[4]);
    if (!slope) return Failure{TextId::SurveyBadNumber, {std::string(TrimBlanks(values[4]))}};
    record.SetSlope(slope.Value());
  }
  record.secondDecimals = SecondDecimals(TrimBlanks(values[2]));
  // A zenith past the full circle is no second face: the reduction refuses it as it stands.
  if (zenith.Value() > 180.0 && zenith.Value() < 360.0) {
    record.SetAngles(NormalizeDegrees(horizontal.Value() - 180.0), 360.0 - zenith.Value());
  } else {
    record.SetAngles(horizontal.Value(), zenith.Value());
  }
  return std::nullopt;
}

// Within each set-up, the observations of its SS points.
void MarkBacksights(std::vector<JobRecord>& records) {
  std::vector<std::string_view> backsights;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= records.size(); ++i) {
    if (i < records.size() && records[i].kind != RecordKind::Station) {
      if (records[i].kind == RecordKind::Backsight) backsights.push_back(records[i].name);
      continue;
    }
    for (std::size_t j = start; !backsights.empty() && j < i; ++j) {
      JobRecord& record = records[j];
      if (record.kind != RecordKind::Observation) continue;
      record.backsight = std::find(backsights.begin(), backsights.end(), record.name) != backsights.end();
    }
    backsights.clear();
    start = i;
  }
}

// Records from pairs of rows, a point row and the value row under it, in
// the order the job gives them: the table's rows or a file's lines alike.
class JobRows {
 public:
  explicit JobRows(std::size_t records) { job_.records.reserve(records); }

  void Add(int row, const Cells& point, const Cells& values);
  Job Finish() {
    MarkBacksights(job_.records);
    return std::move(job_);
  }

 private:
  void Unread(int row, Failure failure) {
    failure.line = row;
    job_.unread.push_back(std::move(failure));
  }

  Job job_;
};

void JobRows::Add(int row, const Cells& point, const Cells& values) {
  const std::string_view tag = TrimBlanks(point[1]);
  if (tag.empty()) return;
  bool withDistance = false;
  const std::optional<RecordKind> kind = KindOf(tag, withDistance);
  if (!kind) {
    Unread(row, Failure{TextId::SurveyUnknownRecord, {std::string(tag)}});
    return;
  }
  JobRecord record;
  record.kind = *kind;
  record.name = TrimBlanks(point[2]);
  record.code = point[4];
  record.row = row;
  const Result<std::optional<double>> height = HeightOf(point[3]);
  if (*kind == RecordKind::Observation) {
    if (std::optional<Failure> failure = ReadObservation(record, values, withDistance)) {
      Unread(row, std::move(*failure));
      return;
    }
    if (!height) {
      Unread(row, height.Error());
      return;
    }
    record.SetHeight(height.Value());
  } else {
    record.SetCoordinates(PositionOf(values));
    if (height) {
      record.SetHeight(height.Value());
    } else if (*kind == RecordKind::Station) {
      // The set-up still places its shots; without its instrument height none of them has a height.
      Unread(row, height.Error());
      record.SetHeight(std::numeric_limits<double>::quiet_NaN());
    }
  }
  job_.records.push_back(std::move(record));
}

}  // namespace

Job JobFromTable(const Table& table) {
  JobRows rows(static_cast<std::size_t>(table.RowCount() / 2));
  for (int row = 1; row < table.RowCount(); row += 2) rows.Add(row, CellsAt(table, row), CellsAt(table, row + 1));
  return rows.Finish();
}

Job JobFromMeasureText(std::string_view text) {
  text = WithoutBom(text);
  // Counted first, so a million records are placed once rather than moved as the list grows.
  std::size_t lines = 0;
  LineCursor counter(text);
  for (std::string_view line; counter.Next(line);) ++lines;
  JobRows rows((lines + 1) / 2);
  LineCursor cursor(text);
  Cells point;
  int row = 0;
  for (std::string_view line; cursor.Next(line);) {
    Cells cells;
    SplitMeasureLine(line, cells);
    if (++row % 2 == 1) {
      point = cells;
    } else {
      rows.Add(row - 1, point, cells);
    }
  }
  // A point row on the last line has an empty value row, as in the table.
  if (row % 2 == 1) rows.Add(row, point, Cells());
  return rows.Finish();
}

}  // namespace quorvane::survey

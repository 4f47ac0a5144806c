#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/coordinate_layouts.h"
#include "files/byte_sink.h"
#include "model/length_units.h"
#include "model/result.h"
#include "model/table.h"

namespace quorvane {

// One exported point, every value as the text it has in the table: views of
// its cells, valid while the table is not changed.
struct PointTexts {
  std::string_view num;  // the row number cell (layout 5)
  std::string_view name;
  std::string_view n;
  std::string_view e;
  std::string_view z;
  std::string_view code;
  int row = 0;  // the table row it comes from (a record's point row), for messages
};

std::string_view FieldOf(const PointTexts& point, CoordField field);

// Every data row of a coordinate table, by its cells.
std::vector<PointTexts> CoordinatePoints(const Table& table);

// The records of a measurement table that carry a point's coordinates. Rows
// pair as 1-2, 3-4, ...; a record counts when its trimmed tag starts with
// "ST", "SS" or "SC". A value row tagged "NEZ" (trimmed) holds N, E, Z;
// any other holds E first. A point row in the last row has empty values.
std::vector<PointTexts> MeasurePoints(const Table& table);

// The point's values in the layout's order (list index 0..5), joined by the
// separator, exactly as they stand; an empty line for any other index.
std::string PointLine(const PointTexts& point, int layout, char separator);
void AppendPointLine(std::string& out, const PointTexts& point, int layout, char separator);

// The length unit an export is written in. The table's values are metres
// and are converted into `unit`, unless `inUnit` says they are in it already
// (coordinates computed for this file, rounded once). A drawing states the
// unit in its header.
struct ExportLengths {
  LengthUnit unit = LengthUnit::Metres;
  bool inUnit = false;
  // False when nobody knows the unit (a file that states none, read as the
  // default): the drawing then declares none rather than a false one.
  bool known = true;

  bool Converts() const { return unit != LengthUnit::Metres && !inUnit; }
};

// The whole file the export writes for data of `kind` with the list item
// `layout` chosen (kDxfItemIndex: the drawing), each line ended by CR LF.
// A drawing whose E or N is not a number gives the floating-point
// conversion error, naming the row that holds the value, and nothing to
// write. Kinds other than measurement and
// coordinate data export no points.
// Converted values get four decimals, as computed coordinates have; an
// empty value stays empty, and one that is not a number (N, E, or a Z that
// is not empty) gives the conversion error with its row, in any layout.
Result<std::string> ExportFileBytes(const Table& table, int kind, int layout, char separator,
                                    ExportLengths lengths = {});
// The same file handed to `sink` as it is made; after a conversion error the
// bytes handed on so far are not a file to keep.
std::optional<Failure> WriteExport(const Table& table, int kind, int layout, char separator, ByteSink& sink,
                                   ExportLengths lengths = {});

// Points handed to `onPoint` one at a time, each with the row its messages
// name, until it returns false.
using PointVisitor = std::function<bool(PointTexts point, int row)>;
using PointSource = std::function<void(const PointVisitor& onPoint)>;
// The same file from points that are in no table, as a computation gives them.
std::optional<Failure> WriteExport(const PointSource& points, int layout, char separator, ByteSink& sink,
                                   ExportLengths lengths = {});

}  // namespace quorvane

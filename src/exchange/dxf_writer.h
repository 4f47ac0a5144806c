#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/coordinate_export.h"
#include "model/length_units.h"
#include "model/result.h"

namespace quorvane {

// A drawing of points: a HEADER section that states the drawing's length
// unit ($INSUNITS), then one ENTITIES section. Each entry below is one line
// of the file and is followed by CR LF when written; the CR LFs inside an
// entry are its own.

// Ends with the group code that opens the first point block (or the end).
// Without a unit the header says "unitless" ($INSUNITS 0).
std::string DxfHead(std::optional<LengthUnit> unit = LengthUnit::Metres);
std::string_view DxfEnd();

// A circle of radius 0.07 at E, N, Z as they stand, the code as text at
// (E + 1, N - 1) and the name at (E - 1, N + 1), three decimals, text
// height 1; ends with the group code of what follows. Positions computed for
// the texts that round to zero have no sign. An empty Z is drawn at
// elevation 0. An empty E or N gives Failure{DxfNoPosition, the point's row};
// E or N that is not a number gives the floating-point conversion error;
// Z, name and code are never converted.
Result<std::string> DxfPointBlock(const PointTexts& point);
// The same block appended to `out`; on a conversion error `out` is left as it was.
std::optional<Failure> AppendDxfPointBlock(std::string& out, const PointTexts& point);

// Head, one block per point, end; the first conversion error stops it.
Result<std::vector<std::string>> DxfLines(const std::vector<PointTexts>& points, LengthUnit unit = LengthUnit::Metres);

// The same drawing as the bytes of a file: each entry followed by CR LF.
Result<std::string> DxfBytes(const std::vector<PointTexts>& points, LengthUnit unit = LengthUnit::Metres);

}  // namespace quorvane

#pragma once

#include <optional>
#include <string_view>

namespace quorvane {

// The length units of files and of what the program writes. The table and
// every computation hold metres.
enum class LengthUnit { Metres, Feet, UsFeet };

// Metres in one unit: the international foot is 0.3048 m exactly, the US
// survey foot 1200/3937 m.
double MetresPer(LengthUnit unit);

// "m", "ft" and "usft": the names the command line takes and reports state.
std::string_view UnitSymbol(LengthUnit unit);
std::optional<LengthUnit> LengthUnitNamed(std::string_view symbol);

}  // namespace quorvane

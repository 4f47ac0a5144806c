#include "model/length_units.h"

namespace quorvane {

double MetresPer(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::Metres: return 1.0;
    case LengthUnit::Feet: return 0.3048;
    case LengthUnit::UsFeet: return 1200.0 / 3937.0;
  }
  return 1.0;
}

std::string_view UnitSymbol(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::Metres: return "m";
    case LengthUnit::Feet: return "ft";
    case LengthUnit::UsFeet: return "usft";
  }
  return "m";
}

std::optional<LengthUnit> LengthUnitNamed(std::string_view symbol) {
  for (const LengthUnit unit : {LengthUnit::Metres, LengthUnit::Feet, LengthUnit::UsFeet}) {
    if (UnitSymbol(unit) == symbol) return unit;
  }
  return std::nullopt;
}

}  // namespace quorvane

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/texts.h"

namespace quorvane {

// The values of one point, by the names the layouts give them.
enum class CoordField : std::uint8_t { Num, Name, Code, N, E, Z };

// Table column of a field in the coordinate layout (NUM, PT#, N, E, Z, PCODE).
int ColumnOf(CoordField field);

// One item of the layout list: the same table serves import, export, the
// window's list and the command-line tool.
struct CoordinateLayout {
  std::string_view item;  // list text, the same in both languages
  std::array<CoordField, 6> fields;
  int fieldCount;
  TextId importFilter;         // open dialog filter for coordinate data
  TextId exportFilter;         // save dialog filter for coordinate data
  std::string_view extension;  // the first type the save dialog offers
};

// The six layouts, in list order; a layout's index is its number minus one.
std::span<const CoordinateLayout> CoordinateLayouts();
inline constexpr int kLayoutCount = 6;

// Null for an index outside 0..5 (no layout chosen, or the drawing item).
const CoordinateLayout* LayoutAt(int index);

// The drawing item exists only while an export of coordinate data is being
// prepared; it always sits right after the six layouts.
inline constexpr int kDxfItemIndex = 6;
inline constexpr std::string_view kDxfItemText = "7) *.DXF";

// The binary reader's lines are "name,N,E,Z,code": layout 2 reads them
// N first whatever layout the user chose.
inline constexpr int kBinaryLinesLayout = 1;

// Dialog filters of coordinate data for a list index (the drawing item
// included); an index that names no layout gets the general coordinate one.
TextId ImportFilterId(int index);
TextId ExportFilterId(int index);

// "dxf" for the drawing item, else the layout's first offered type.
std::string_view ExportExtension(int index);

// The layout a file name asks for by its extension (".ncn" layout 6, ".dat"
// the CASS layout 4), any case; nullopt for other names.
std::optional<int> LayoutIndexForPath(std::string_view path);

// The field separator: exactly one character.
enum class Separator : std::uint8_t { Comma, Space, Tab };

struct SeparatorInfo {
  Separator separator;
  char character;
  TextId caption;         // the radio button's caption
  std::string_view name;  // the command-line tool's name for it
};

// Comma, space, tab: the order of the radio buttons.
std::span<const SeparatorInfo> Separators();
char SeparatorChar(Separator separator);
std::optional<Separator> SeparatorNamed(std::string_view name);

// The buttons are tested in order: comma, then space; neither checked means TAB.
char SeparatorFromButtons(bool comma, bool space);

}  // namespace quorvane

#include "exchange/coordinate_layouts.h"

#include <cctype>

namespace quorvane {
namespace {

using enum CoordField;

constexpr std::array<CoordinateLayout, kLayoutCount> kLayouts{{
    {"1) PT,E,N,Z,PO", {Name, E, N, Z, Code}, 5, TextId::FilterImportCoordinate, TextId::FilterExportCoordinate, "coo"},
    {"2) PT,N,E,Z,PO", {Name, N, E, Z, Code}, 5, TextId::FilterImportCoordinate, TextId::FilterExportCoordinate, "coo"},
    {"3) PT,PO,E,N,Z", {Name, Code, E, N, Z}, 5, TextId::FilterImportCoordinate, TextId::FilterExportCoordinate, "coo"},
    {"4) PT,PO,N,E,Z", {Name, Code, N, E, Z}, 5, TextId::FilterImportCoordinate, TextId::FilterExportCass, "dat"},
    {"5) NUM,PT,PO,N,E,Z",
     {Num, Name, Code, N, E, Z},
     6,
     TextId::FilterImportCoordinate,
     TextId::FilterExportCoordinate,
     "coo"},
    {"6) PT,N,E,Z(*.ncn)", {Name, N, E, Z}, 4, TextId::FilterImportNcn, TextId::FilterExportNcn, "ncn"},
}};

constexpr std::array<SeparatorInfo, 3> kSeparators{{
    {Separator::Comma, ',', TextId::RadioComma, "comma"},
    {Separator::Space, ' ', TextId::RadioSpace, "space"},
    {Separator::Tab, '\t', TextId::RadioTabs, "tab"},
}};

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

int ColumnOf(CoordField field) {
  switch (field) {
    case Num: return 0;
    case Name: return 1;
    case N: return 2;
    case E: return 3;
    case Z: return 4;
    case Code: return 5;
  }
  return 0;
}

std::span<const CoordinateLayout> CoordinateLayouts() { return kLayouts; }

const CoordinateLayout* LayoutAt(int index) {
  if (index < 0 || index >= kLayoutCount) return nullptr;
  return &kLayouts[static_cast<std::size_t>(index)];
}

TextId ImportFilterId(int index) {
  const CoordinateLayout* layout = LayoutAt(index);
  return layout ? layout->importFilter : TextId::FilterImportCoordinate;
}

TextId ExportFilterId(int index) {
  if (index == kDxfItemIndex) return TextId::FilterExportDxf;
  const CoordinateLayout* layout = LayoutAt(index);
  return layout ? layout->exportFilter : TextId::FilterExportCoordinate;
}

std::string_view ExportExtension(int index) {
  if (index == kDxfItemIndex) return "dxf";
  const CoordinateLayout* layout = LayoutAt(index);
  return layout ? layout->extension : "coo";
}

std::optional<int> LayoutIndexForPath(std::string_view path) {
  if (EndsWithNoCase(path, ".ncn")) return 5;
  if (EndsWithNoCase(path, ".dat")) return 3;
  return std::nullopt;
}

std::span<const SeparatorInfo> Separators() { return kSeparators; }

char SeparatorChar(Separator separator) {
  for (const auto& info : kSeparators) {
    if (info.separator == separator) return info.character;
  }
  return '\t';
}

std::optional<Separator> SeparatorNamed(std::string_view name) {
  for (const auto& info : kSeparators) {
    if (info.name == name) return info.separator;
  }
  return std::nullopt;
}

char SeparatorFromButtons(bool comma, bool space) {
  if (comma) return ',';
  if (space) return ' ';
  return '\t';
}

}  // namespace quorvane

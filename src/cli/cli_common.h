#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/texts.h"

namespace quorvane {
class CodePage;
class Table;
}  // namespace quorvane

namespace quorvane::cli {

constexpr std::string_view kProgram = "quorvane-cli: ";

// A message for stderr with its exit status.
struct Stop {
  int status;
  std::string message;
};

enum class InputKind { Measure, Coordinate, Code };

// The table INPUT gives as the window's Open, Import or Input command loads it
// (`layout` 0..5 and `separator` for coordinate text), or why it gives none.
std::optional<Stop> LoadInputTable(InputKind kind, int layout, char separator, const std::string& input, Table& table,
                                   Lang lang);

// A layout number 1..6 as the window lists them, as its index 0..5.
std::optional<int> LayoutNumbered(std::string_view value);

// comma, space or tab as the separator character.
std::optional<char> SeparatorOf(std::string_view value);

bool EndsWithNoCase(std::string_view text, std::string_view lowerSuffix);

// The observation groups of a --keep list ("angle,distance,coordinate");
// nullopt for a word that names none.
std::optional<std::uint32_t> KeepMaskOf(std::string_view list);

// The GTS-7 job name in the table's code page, as the window writes it; a
// name the code page cannot hold keeps its bytes, as in the window.
std::string JobNameCells(const std::string& output, const CodePage& codePage);

}  // namespace quorvane::cli

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/code_list.h"
#include "exchange/coordinate_import.h"
#include "model/texts.h"

namespace quorvane {
class CodePage;
}

namespace quorvane::cli {

constexpr std::string_view kProgram = "quorvane-cli: ";

// A message for stderr with its exit status.
struct Stop {
  int status;
  std::string message;
};

// A failure reading INPUT: "INPUT: " and its message, unless the message
// names the file and line itself.
Stop InputFailure(const std::string& input, const Failure& failure, Lang lang);

// Why a coordinate import or a code list of INPUT loaded nothing (or, for
// layout 5, stopped at a line), as the window reports it.
std::optional<Stop> CoordinateImportStop(const std::string& input, const CoordinateImport& import, Lang lang);
std::optional<Stop> CodeListStop(const std::string& input, const CodeListLoad& load, Lang lang);

// The observation groups of a --keep list ("angle,distance,coordinate");
// nullopt for a word that names none.
std::optional<std::uint32_t> KeepMaskOf(std::string_view list);

// The GTS-7 job name in the table's code page, as the window writes it; a
// name the code page cannot hold keeps its bytes, as in the window.
std::string JobNameCells(const std::string& output, const CodePage& codePage);

}  // namespace quorvane::cli

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The observation groups of a --keep list ("angle,distance,coordinate");
// nullopt for a word that names none.
std::optional<std::uint32_t> KeepMaskOf(std::string_view list);

// The GTS-7 job name in the table's code page, as the window writes it; a
// name the code page cannot hold keeps its bytes, as in the window.
std::string JobNameCells(const std::string& output, const CodePage& codePage);

}  // namespace quorvane::cli

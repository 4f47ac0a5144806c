#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/clipboard_text.h"
#include "model/table_ops.h"

// Any clipboard text for any kind: pasted, refused or nothing, never more
// rows than lines; a pasted table copies and pastes back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto kind = static_cast<quorvane::TDataKind>(data[0] % 3 + 1);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  quorvane::Table table;
  quorvane::ApplyTableLayout(table, kind, quorvane::Lang::English);
  const auto outcome = quorvane::PasteLines(table, kind, text);
  if (outcome == quorvane::PasteOutcome::NoData && table.RowCount() != 2) std::abort();
  if (outcome != quorvane::PasteOutcome::Pasted) return 0;
  if (static_cast<std::size_t>(table.RowCount() - 1) > text.size() + 1) std::abort();

  const std::string copied = quorvane::CopyLines(table);
  // Paste trims blanks and line breaks from a line's ends and splits at line breaks, so a cell
  // holding a CR, or beginning or ending with a blank or control byte, cannot come back whole.
  for (int r = 1; r < table.RowCount(); ++r) {
    for (int c = 1; c < table.ColCount(); ++c) {
      const std::string_view cell = table.Cell(c, r);
      if (cell.find_first_of("\r\n") != std::string_view::npos || quorvane::TrimBlanks(cell).size() != cell.size()) {
        return 0;
      }
    }
  }
  quorvane::Table again;
  quorvane::ApplyTableLayout(again, kind, quorvane::Lang::English);
  if (quorvane::PasteLines(again, kind, copied) != quorvane::PasteOutcome::Pasted) std::abort();
  if (quorvane::CopyLines(again) != copied) std::abort();
  return 0;
}

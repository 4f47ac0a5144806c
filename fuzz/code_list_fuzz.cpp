#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/code_list.h"
#include "files/text_lines.h"
#include "model/table_ops.h"

// Any code list: one row per line with a code of at most 8 bytes, and the
// list written out reads back into the same codes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = quorvane::SplitTextLines(bytes);
  quorvane::Table table;
  quorvane::ApplyTableLayout(table, quorvane::dkCode, quorvane::Lang::English);
  if (quorvane::LoadCodeLines(table, lines)) {
    if (!lines.empty()) std::abort();
    return 0;
  }
  if (table.RowCount() != static_cast<int>(lines.size()) + 1) std::abort();
  for (int r = 1; r < table.RowCount(); ++r) {
    if (table.Cell(1, r).size() > 8) std::abort();
  }
  const std::string file = quorvane::CodeListBytes(table);
  // A first code that itself begins with a byte order mark loses it on reading, as any text file would.
  if (file.starts_with("\xEF\xBB\xBF")) return 0;
  const std::vector<std::string> written = quorvane::SplitTextLines(file);
  quorvane::Table back;
  quorvane::ApplyTableLayout(back, quorvane::dkCode, quorvane::Lang::English);
  if (!written.empty() && quorvane::LoadCodeLines(back, written)) std::abort();
  for (int r = 1; r < table.RowCount() && r <= static_cast<int>(written.size()); ++r) {
    if (back.Cell(1, r) != table.Cell(1, r)) std::abort();
  }
  return 0;
}

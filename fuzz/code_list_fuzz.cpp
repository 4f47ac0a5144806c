#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/code_list.h"
#include "files/text_lines.h"
#include "model/table_ops.h"

// Any code list: refused when empty or when a line holds a control byte
// (tab aside), else one row per line with a code of at most 8 bytes and no
// control byte, and the list written out reads back into the same codes;
// the file's bytes load as its lines do.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = quorvane::SplitTextLines(bytes);
  quorvane::Table table;
  quorvane::ApplyTableLayout(table, quorvane::dkCode, quorvane::Lang::English);
  const auto control = [](std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
  };
  const auto firstControl = std::find_if(lines.begin(), lines.end(), control);
  quorvane::Table fromBytes;
  quorvane::ApplyTableLayout(fromBytes, quorvane::dkCode, quorvane::Lang::English);
  const auto bytesFailure = quorvane::LoadCodeList(fromBytes, bytes);
  if (const auto failure = quorvane::LoadCodeLines(table, lines)) {
    if (!bytesFailure || bytesFailure->id != failure->id || bytesFailure->line != failure->line) std::abort();
    if (lines.empty()) return 0;
    if (failure->id != quorvane::TextId::CodeListControlBytes || firstControl == lines.end() ||
        failure->line != static_cast<int>(firstControl - lines.begin()) + 1 || table.RowCount() != 2) {
      std::abort();
    }
    return 0;
  }
  if (bytesFailure || firstControl != lines.end()) std::abort();
  if (table.RowCount() != static_cast<int>(lines.size()) + 1 || fromBytes.RowCount() != table.RowCount()) std::abort();
  for (int r = 1; r < table.RowCount(); ++r) {
    if (table.Cell(1, r).size() > 8 || control(table.Cell(1, r))) std::abort();
    if (fromBytes.Cell(0, r) != table.Cell(0, r) || fromBytes.Cell(1, r) != table.Cell(1, r)) std::abort();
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

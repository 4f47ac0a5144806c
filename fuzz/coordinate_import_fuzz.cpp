#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/coordinate_export.h"
#include "exchange/coordinate_import.h"
#include "exchange/coordinate_layouts.h"
#include "files/record_reader.h"
#include "files/text_lines.h"
#include "model/table_ops.h"

// Any text in any layout (0..5, and one index outside) with any separator:
// one row per line, or a conversion error; the table then exports in every
// layout and as a drawing without failing otherwise. The same bytes as a
// binary record file go through the N-first layout.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int layout = data[0] % (quorvane::kLayoutCount + 1);
  static constexpr char kSeparators[] = {',', ' ', '\t'};
  const char separator = kSeparators[(data[0] >> 4) % 3];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<std::string> lines = quorvane::SplitTextLines(bytes);
  quorvane::Table table;
  quorvane::ApplyTableLayout(table, quorvane::dkCoordinate, quorvane::Lang::English);
  quorvane::ResetTable(table);
  const auto failure = quorvane::ParseCoordinateLines(table, lines, layout, separator);
  if (failure && failure->id != quorvane::TextId::NotValidInteger) std::abort();
  if (table.RowCount() != static_cast<int>(lines.size()) + 1) std::abort();
  for (int k = 0; k <= quorvane::kDxfItemIndex; ++k) {
    auto exported = quorvane::ExportFileBytes(table, quorvane::dkCoordinate, k, separator);
    if (!exported && k != quorvane::kDxfItemIndex) std::abort();
  }

  std::vector<std::string> records;
  if (quorvane::ReadCoordRecords(bytes, records) == quorvane::rrOk) {
    quorvane::Table binary;
    if (quorvane::ParseCoordinateLines(binary, records, quorvane::kBinaryLinesLayout, ',')) std::abort();
  }
  return 0;
}

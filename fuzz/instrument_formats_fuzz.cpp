#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/format_registry.h"

// Every content test and every reader on the same bytes: none may crash, read past the input or
// hang; a job read must fill a table with two rows per record, and a detection stays in its range.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane::formats;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto detected = DetectFormat(bytes);
  if (detected && detected->detection.confidence < kDetectThreshold) std::abort();
  for (const InstrumentFormat& format : InstrumentFormats()) {
    const Detection detection = format.detect(HeadOf(bytes));
    if (detection.confidence < 0 || detection.confidence > 100) std::abort();
    (void)detection.reason.Message(quorvane::Lang::English);
    const JobRead read = format.read(bytes);
    if (!read.job) {
      (void)read.error.Message(quorvane::Lang::Chinese);
      continue;
    }
    if (read.job->rows.size() % 2 != 0) std::abort();
    quorvane::Table table;
    FillMeasureTable(table, *read.job, quorvane::Lang::English);
    if (table.RowCount() != static_cast<int>(read.job->rows.size()) + 1) std::abort();
  }
  return 0;
}

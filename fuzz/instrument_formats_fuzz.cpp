#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/format_registry.h"

// Built once for detection and every reader (instrument_formats_fuzz), and once per reader
// (ID_format_fuzz, with QUORVANE_FUZZ_FORMAT set to the format's id) so that each reader's corpus
// grows on its own. None may crash, read past the input or hang; a job read must fill a table with
// two rows per record that read back into no more records than were written, and a detection stays
// in its range.
namespace {

using namespace quorvane::formats;

void CheckReader(const InstrumentFormat& format, std::string_view bytes) {
  const Detection detection = format.detect(HeadOf(bytes));
  if (detection.confidence < 0 || detection.confidence > 100) std::abort();
  (void)detection.reason.Message(quorvane::Lang::English);
  const JobRead read = format.read(bytes);
  if (!read.job) {
    (void)LineFailureText(read.error, quorvane::Lang::Chinese);
    return;
  }
  const std::vector<quorvane::survey::JobRecord>& records = read.job->job.records;
  quorvane::Table table;
  FillMeasureTable(table, *read.job, quorvane::Lang::English);
  if (table.RowCount() != 2 * static_cast<int>(records.size()) + 1) std::abort();
  // The rows read back into at most the records they were written from, each at a row of its own
  // (a value the table cannot hold, an angle of ten digits say, comes back as an unread row).
  const quorvane::survey::Job back = quorvane::survey::JobFromTable(table);
  if (back.records.size() > records.size()) std::abort();
  for (const auto& record : back.records) {
    if (record.row < 1 || record.row + 1 >= table.RowCount()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
#ifdef QUORVANE_FUZZ_FORMAT
  const InstrumentFormat* format = FindFormat(QUORVANE_FUZZ_FORMAT);
  if (!format) std::abort();
  CheckReader(*format, bytes);
#else
  const auto detected = DetectFormat(bytes);
  if (detected && detected->detection.confidence < kDetectThreshold) std::abort();
  for (const InstrumentFormat& format : InstrumentFormats()) CheckReader(format, bytes);
#endif
  return 0;
}

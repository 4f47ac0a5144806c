#include "files/measure_file.h"

#include <algorithm>
#include <filesystem>

#include "files/file_probe.h"
#include "files/record_reader.h"
#include "files/text_lines.h"

namespace quorvane {
namespace {

// The shortest record is 40 bytes.
constexpr std::uintmax_t kSmallestRecord = 40;
// Rows a table can number.
constexpr int kMaxRows = 0x7FFFFFFF;

}  // namespace

MeasureFileLoad LoadMeasureFile(const std::string& path) {
  MeasureFileLoad load;
  load.probe = ProbeFileKind(path);
  if (load.probe == pkBinary) {
    load.readResult = LoadMeasureBinary(path, load.lines);
  } else if (load.probe == pkText) {
    load.textError = LoadMeasureText(path, load.lines);
  }
  return load;
}

MeasureJobLoad LoadMeasureJob(const std::string& path, Table& table, TDataKind kind, Lang lang,
                              const CellEncoder& encode) {
  MeasureJobLoad job;
  job.probe = ProbeFileKind(path);
  if (job.probe < 0) return job;

  // Rows are filled straight from each line as it is made, so the lines of a
  // large job are never all held at once.
  int row = 1;
  const auto fill = [&](std::string_view line) { SetMeasureRow(table, row++, line); };
  if (job.probe == pkBinary) {
    // Room for the most records the size allows (two rows each); the table is cut to the rows made.
    std::error_code unknown;
    const auto size = std::filesystem::file_size(path, unknown);
    const auto mostRecords = unknown ? 0 : std::min<std::uintmax_t>(size / kSmallestRecord, kMaxRows / 2);
    StartMeasureRows(table, kind, static_cast<int>(2 * mostRecords), lang, encode);
    job.readResult = ForEachMeasureLineOfFile(path, [&](std::string_view line) {
      if (row >= table.RowCount()) table.SetRowCount(static_cast<int>(std::min<long long>(2LL * row, kMaxRows)));
      fill(line);
    });
    // A damaged file loads nothing.
    if (job.readResult != rrOk) row = 1;
    table.SetRowCount(row);
  } else {
    std::string bytes;
    job.textError = ReadTextBytes(path, bytes);
    if (job.textError) return job;
    int lines = 0;
    ForEachTextLine(bytes, [&](std::string_view) { ++lines; });
    StartMeasureRows(table, kind, lines, lang, encode);
    ForEachTextLine(bytes, fill);
  }
  job.lines = row - 1;
  return job;
}

namespace {

template <class Reader>
int LoadBinary(const std::string& path, std::vector<std::string>& lines, Reader read) {
  lines.clear();
  const int result = read(path, lines);
  if (result != rrOk) lines.clear();
  return result;
}

}  // namespace

int LoadMeasureBinary(const std::string& path, std::vector<std::string>& lines) {
  return LoadBinary(path, lines, ReadMeasureFile);
}

int LoadCoordBinary(const std::string& path, std::vector<std::string>& lines) {
  return LoadBinary(path, lines, ReadCoordFile);
}

std::optional<Failure> LoadMeasureText(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  auto read = ReadTextLines(path);
  if (!read) return read.Error();
  lines = std::move(read.Value());
  return std::nullopt;
}

std::optional<Failure> LoadCoordText(const std::string& path, std::vector<std::string>& lines) {
  return LoadMeasureText(path, lines);
}

}  // namespace quorvane

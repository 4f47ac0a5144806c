#include "files/measure_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <future>

#include "files/file_probe.h"
#include "files/record_reader.h"
#include "files/text_lines.h"

namespace quorvane {
namespace {

// Records a table can number, two rows each.
constexpr int kMaxRecords = (0x7FFFFFFF - 1) / 2;

// A file this large is read in two halves side by side, one on another thread.
constexpr std::uintmax_t kSplitBytes = std::uintmax_t{1} << 20;

// The rows of a record file: two per record, as its lines are made. A first
// walk counts the records and finds where the second half starts; each half
// is then read into rows of its own table, and the second half's rows are
// moved in after the first's. A damaged file, or one that changed between
// the walks, loads nothing.
int LoadRecordRows(const std::string& path, Table& table, TDataKind kind, Lang lang, const CellEncoder& encode) {
  std::error_code unknown;
  const std::uintmax_t size = std::filesystem::file_size(path, unknown);
  const RecordFileSurvey survey = SurveyRecordFile(path, !unknown && size >= kSplitBytes ? size / 2 : kWholeFile);
  const auto fail = [&](int result) {
    StartMeasureRows(table, kind, 0, lang, encode);
    return result;
  };
  if (survey.result != rrOk) return fail(survey.result);
  if (survey.records > kMaxRecords) return fail(rrTooLarge);

  const int firstRows = 2 * survey.recordsBeforeSplit;
  const int secondRows = 2 * (survey.records - survey.recordsBeforeSplit);
  Table second;
  second.SetColCount(ColCountOf(NormalizeKind(kind)));
  second.SetRowCount(secondRows);
  int secondMade = 0;
  std::future<int> secondHalf;
  if (secondRows > 0) {
    secondHalf = std::async(std::launch::async, [&] {
      return ForEachMeasureLineOfFile(
          path,
          [&](std::string_view line) {
            SetMeasureRow(second, secondMade, line, firstRows + secondMade + 1);
            ++secondMade;
          },
          survey.split);
    });
  }
  // Laid out while the second half is read.
  StartMeasureRows(table, kind, 2 * survey.records, lang, encode);
  int firstMade = 0;
  const int firstResult = ForEachMeasureLineOfFile(
      path,
      [&](std::string_view line) {
        ++firstMade;
        SetMeasureRow(table, firstMade, line);
      },
      0, survey.split);
  const int secondResult = secondHalf.valid() ? secondHalf.get() : rrOk;

  if (firstResult != rrOk) return fail(firstResult);
  if (secondResult != rrOk) return fail(secondResult);
  if (firstMade != firstRows || secondMade != secondRows) return fail(rrReadError);
  table.TakeRows(std::move(second), firstRows + 1);
  return rrOk;
}

// A text file's bytes, refused when it has more lines than a table can number.
std::optional<Failure> ReadMeasureText(const std::string& path, std::string& bytes) {
  if (auto failure = ReadTextBytes(path, bytes)) return failure;
  // Only a file of about 2 GB of empty lines comes near that; a smaller one need not be counted.
  if (bytes.size() > kMaxTextLines && CountTextLines(bytes) > kMaxTextLines)
    return Failure{TextId::FileTooLarge, {path}};
  return std::nullopt;
}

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
  if (job.probe == pkBinary) {
    job.readResult = LoadRecordRows(path, table, kind, lang, encode);
  } else {
    std::string bytes;
    job.textError = ReadMeasureText(path, bytes);
    if (job.textError) return job;
    const std::size_t lines = CountTextLines(bytes);
    StartMeasureRows(table, kind, static_cast<int>(lines), lang, encode);
    int row = 0;
    ForEachTextLine(bytes, [&](std::string_view line) { SetMeasureRow(table, ++row, line); });
  }
  job.lines = table.RowCount() - 1;
  return job;
}

int ForEachRecordRow(const std::string& path, const std::function<void(std::span<const std::string_view>)>& onRow) {
  const RecordFileSurvey survey = SurveyRecordFile(path);
  if (survey.result != rrOk) return survey.result;
  if (survey.records > kMaxRecords) return rrTooLarge;
  int made = 0;
  const int result = ForEachMeasureLineOfFile(path, [&](std::string_view line) {
    std::array<std::string_view, 5> cells;
    SplitMeasureLine(line, cells);
    onRow(cells);
    ++made;
  });
  if (result != rrOk) return result;
  // A file that changed between the walks.
  return made == 2 * survey.records ? rrOk : rrReadError;
}

MeasureJobLoad LoadMeasureSource(const std::string& path, Table& table, std::string& text) {
  text.clear();
  MeasureJobLoad job;
  job.probe = ProbeFileKind(path);
  if (job.probe < 0) return job;
  if (job.probe == pkBinary) {
    job.readResult = LoadRecordRows(path, table, dkMeasure, Lang::English, Utf8Cells);
    job.lines = table.RowCount() - 1;
  } else {
    job.textError = ReadMeasureText(path, text);
  }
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

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// Results of the binary record readers; negative values are failures.
enum ReadResult : int {
  rrOk = 0,
  rrCannotOpen = -1,
  rrEmpty = -2,
  rrReadError = -3,
  rrBadType = -4,
  // A record holding a value that is not a finite number (NaN, infinity): no
  // instrument writes one, so the file is damaged and refused like a bad type.
  rrDamaged = -5,
  rrBadFormat = -6,
  rrTooLarge = -7
};

// The instrument's record file: a kind byte (1 or 2), then records back to
// back. Each record appends its two measurement lines ("STA     ,P1,...").
// Lines of the records before a failure stay in `lines`.
int ReadMeasureRecords(std::string_view bytes, std::vector<std::string>& lines);

// The same lines handed to `onLine` one at a time (the view lasts for the
// call), so a large file is never held as lines; the result as above.
int ForEachMeasureLine(std::string_view bytes, const std::function<void(std::string_view)>& onLine);

// The same over a file read in pieces, which is never held whole; the result
// is ReadMeasureFile's. After a failure some lines may have been handed on.
// With `begin` and `end` (where records start, or the file's end) only the
// records in between are read, so parts of a file can be read side by side.
inline constexpr std::uint64_t kWholeFile = ~std::uint64_t{0};
int ForEachMeasureLineOfFile(const std::string& path, const std::function<void(std::string_view)>& onLine,
                             std::uint64_t begin = 0, std::uint64_t end = kWholeFile);

// A first walk over a record file, read in pieces: ReadMeasureFile's result,
// the number of records, and where the first record at or past byte
// `splitAt` starts (kWholeFile when none does) with the records before it.
struct RecordFileSurvey {
  int result = rrOk;
  int records = 0;
  std::uint64_t split = kWholeFile;
  int recordsBeforeSplit = 0;
};
RecordFileSurvey SurveyRecordFile(const std::string& path, std::uint64_t splitAt = kWholeFile);

// The same file, keeping only the records with coordinates (types 1, 4, 8):
// one "name,N,E,Z,code" line each; the other records are checked and skipped.
int ReadCoordRecords(std::string_view bytes, std::vector<std::string>& lines);

// The readers above over a file, which is read in one go.
int ReadMeasureFile(const std::string& path, std::vector<std::string>& lines);
int ReadCoordFile(const std::string& path, std::vector<std::string>& lines);

// How many records of each type (index 1..8) a record file holds, for a
// summary of the file; `result` is what the readers would return.
struct RecordCensus {
  int result = rrOk;
  std::array<int, 9> byType{};

  int Records() const;
};
RecordCensus CountRecords(std::string_view bytes);
RecordCensus CountRecordsInFile(const std::string& path);

}  // namespace quorvane

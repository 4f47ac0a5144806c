#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "files/record_reader.h"

// Any bytes: the readers return one of their codes, append two measurement
// lines per whole record and one coordinate line per coordinate record, and
// never write a number that is not one ("nan", "inf").
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> measure, coord;
  const int result = quorvane::ReadMeasureRecords(bytes, measure);
  const quorvane::RecordCensus census = quorvane::CountRecords(bytes);
  if (quorvane::ReadCoordRecords(bytes, coord) != result || census.result != result) std::abort();
  switch (result) {
    case quorvane::rrOk:
    case quorvane::rrEmpty:
    case quorvane::rrReadError:
    case quorvane::rrBadType:
    case quorvane::rrDamaged:
    case quorvane::rrBadFormat: break;
    default: std::abort();
  }
  if (measure.size() != 2 * static_cast<std::size_t>(census.Records())) std::abort();
  const int withCoordinates = census.byType[1] + census.byType[4] + census.byType[8];
  if (coord.size() != static_cast<std::size_t>(withCoordinates)) std::abort();
  // Value lines hold numbers only after their 8-byte tag: never "nan" or "inf".
  for (std::size_t i = 1; i < measure.size(); i += 2) {
    if (measure[i].find_first_not_of("0123456789.-,", 8) != std::string::npos) std::abort();
  }

  // The same bytes as a file, walked first and then read in two parts split where the walk says:
  // the same result, and the two parts' lines are the whole file's.
  static const std::string path = std::filesystem::temp_directory_path() /
                                  ("quorvane-fuzz-" + std::to_string(static_cast<long>(getpid())) + ".mea");
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
  const std::uint64_t splitAt = size == 0 ? 0 : data[size / 2] % size;
  const quorvane::RecordFileSurvey survey = quorvane::SurveyRecordFile(path, splitAt);
  if (survey.result != result) std::abort();
  if (result != quorvane::rrOk) return 0;
  if (survey.records != census.Records() || survey.recordsBeforeSplit > survey.records) std::abort();
  std::vector<std::string> parts;
  const auto keep = [&](std::string_view line) { parts.emplace_back(line); };
  if (quorvane::ForEachMeasureLineOfFile(path, keep, 0, survey.split) != quorvane::rrOk) std::abort();
  if (parts.size() != 2 * static_cast<std::size_t>(survey.recordsBeforeSplit)) std::abort();
  if (survey.split != quorvane::kWholeFile &&
      quorvane::ForEachMeasureLineOfFile(path, keep, survey.split) != quorvane::rrOk) {
    std::abort();
  }
  if (parts != measure) std::abort();
  return 0;
}

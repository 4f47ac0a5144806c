#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "files/record_reader.h"

// Any bytes: the readers return one of their codes, append two measurement
// lines per whole record and one coordinate line per coordinate record.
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
    case quorvane::rrBadFormat: break;
    default: std::abort();
  }
  if (measure.size() != 2 * static_cast<std::size_t>(census.Records())) std::abort();
  const int withCoordinates = census.byType[1] + census.byType[4] + census.byType[8];
  if (coord.size() != static_cast<std::size_t>(withCoordinates)) std::abort();
  return 0;
}

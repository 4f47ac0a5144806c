#pragma once

#include <vector>

#include "record_builder.h"

namespace quorvane::test_records {

// The job behind tests/data/mixed_job.mea: one record of every type, with a
// blank inside a code, a 9-byte name and 10-byte code without NUL, a GBK
// name and a negative angle.
inline std::vector<Record> MixedJob() {
  return {
      Coordinates(1, "P1", "", 1.5f, 1000.0, 2000.0, 50.0),
      Coordinates(4, "P2", "BS", 1.6f, 1100.25, 2050.5, -12.5),
      Angles(2, "P3", "", 1.7f, 445530, 324000),
      Angles(3, "P4", "TREE", 1.6f, 123, 330000, 25.123),
      Angles(5, "P5", "FENCE", 0.0f, 0, 0),
      Angles(6, "P6", "OLD WALL", 2.0f, 1295999, 298800, 100.0),
      Angles(7, "PT-123456", "ABCDEFGHIJ", 1.25f, 3723, -3723, 1234.5678),
      Coordinates(8,
                  "\xB2\xE2\xB5\xE3"
                  "8",
                  "WALL", 1.6f, 1200.0, 2100.5, 51.0),
  };
}

}  // namespace quorvane::test_records

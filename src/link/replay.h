#pragma once

#include <string_view>

#include "link/transfer.h"

namespace quorvane {

// What a replayed reception left: the lines parsed and the counter panel 1
// showed at its end.
struct ReplayResult {
  int lines = 0;
  StatusText counter;
};

// Runs a reception over bytes captured from the instrument, through the same
// steps as the live one: the table is laid out afresh, the bytes are fed, and
// the stop procedure ends it, dropping an unfinished last line. The table
// ends as the live reception left it. `transfer` is idle afterwards.
ReplayResult ReplayReception(Transfer& transfer, Table& table, std::string_view captured, Lang lang,
                             const CellEncoder& encode = Utf8Cells);

}  // namespace quorvane

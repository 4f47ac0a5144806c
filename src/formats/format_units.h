#pragma once

#include "formats/format_registry.h"

namespace quorvane::formats {

// The formats behind the registry, one unit each.
InstrumentFormat GsiFormat();
InstrumentFormat Gts7Format();
InstrumentFormat Rw5Format();
InstrumentFormat NikonFormat();
InstrumentFormat SdrFormat();
InstrumentFormat GeodimeterFormat();
InstrumentFormat M5Format();

// The usual content test of a line-based format: the share of lines that
// `matches` accepts, as the confidence, and "N of M lines are its records
// (keys)" as the reason. `anchors` lines (a header only this format writes)
// make it surer.
Detection DetectByLines(std::string_view head, bool (*matches)(std::string_view line), std::string_view keys,
                        bool (*anchor)(std::string_view line) = nullptr);

}  // namespace quorvane::formats

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/format_registry.h"

namespace quorvane::formats {

// A file of another instrument, read by the window and the command-line tool alike.
struct InstrumentFileLoad {
  std::optional<std::string> error;  // why nothing was read, in the language asked for
  bool matched = false;              // a format was found (or named) for the file
  const InstrumentFormat* format = nullptr;
  Detection detection;
  InstrumentJob job;
  std::string head;  // the first bytes of a file in no format we read, for the caller's own tests
};

// How much of a file the content tests see.
inline constexpr std::size_t kHeadBytes = 8192;

// Reads `path` with the reader of `source`, a format's id, or "auto" for the
// format its content shows. With `source` empty a file in no known format is
// no error: `matched` stays false and the caller reads it as one of our own.
InstrumentFileLoad ReadInstrumentFile(const std::string& path, std::string_view source, Lang lang,
                                      const ReadOptions& options = {});

}  // namespace quorvane::formats

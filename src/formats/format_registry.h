#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/instrument_job.h"
#include "model/table.h"
#include "model/table_ops.h"

namespace quorvane::formats {

// How sure a content test is that a file is in its format, and why.
struct Detection {
  int confidence = 0;  // 0 (not this format) to 100
  Failure reason;      // the words of why, with no line
};

// One instrument file format: what it is called, the names its files
// usually carry, a test of a file's first kilobytes, and its reader.
struct InstrumentFormat {
  std::string_view id;
  std::string_view name;
  std::span<const std::string_view> extensions;  // without the dot
  Detection (*detect)(std::string_view head);
  JobRead (*reader)(std::string_view bytes, const ReadOptions& options);

  JobRead read(std::string_view bytes, const ReadOptions& options = {}) const { return reader(bytes, options); }
};

// Every format we read, in the order the window's file dialog lists them.
std::span<const InstrumentFormat> InstrumentFormats();
const InstrumentFormat* FindFormat(std::string_view id);

// Content tests below this confidence do not name a format.
inline constexpr int kDetectThreshold = 50;

struct DetectedFormat {
  const InstrumentFormat* format = nullptr;
  Detection detection;
};

// The format whose content test is surest about the start of `bytes`, when
// one reaches the threshold. Never judged by a file's name.
std::optional<DetectedFormat> DetectFormat(std::string_view bytes);

// Whether `bytes` look like a file of our own: the binary record file or the
// measurement text Save writes. Such files are read as Open reads them.
bool IsOwnMeasureFile(std::string_view bytes);

// The job's rows as the table's measurement rows, numbered.
void FillMeasureTable(Table& table, const InstrumentJob& job, Lang lang, const CellEncoder& encode = Utf8Cells);

// The window's hint: format, reason and units.
std::string FormatHintText(const InstrumentFormat& format, const Detection& detection, const InstrumentJob& job,
                           Lang lang);

// The file-dialog filter offering each format by name and all of them at once.
std::string InstrumentFilter(Lang lang);

}  // namespace quorvane::formats

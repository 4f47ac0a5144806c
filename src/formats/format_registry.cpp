#include "formats/format_registry.h"

#include <algorithm>
#include <array>

#include "files/file_probe.h"
#include "formats/format_units.h"

namespace quorvane::formats {

std::span<const InstrumentFormat> InstrumentFormats() {
  static const std::array kFormats = {GsiFormat(), Gts7Format(),       Rw5Format(), NikonFormat(),
                                      SdrFormat(), GeodimeterFormat(), M5Format()};
  return kFormats;
}

const InstrumentFormat* FindFormat(std::string_view id) {
  for (const InstrumentFormat& format : InstrumentFormats()) {
    if (format.id == id) return &format;
  }
  return nullptr;
}

std::optional<DetectedFormat> DetectFormat(std::string_view bytes) {
  const std::string_view head = HeadOf(bytes);
  std::optional<DetectedFormat> best;
  for (const InstrumentFormat& format : InstrumentFormats()) {
    Detection detection = format.detect(head);
    if (detection.confidence < kDetectThreshold) continue;
    if (!best || detection.confidence > best->detection.confidence) best = DetectedFormat{&format, detection};
  }
  return best;
}

bool IsOwnMeasureFile(std::string_view bytes) {
  if (ProbeBytes(bytes.substr(0, 10)) == pkBinary) return true;
  static constexpr std::array<std::string_view, 9> kTags = {"STA", "SS", "SC", "SA", "SD", "NEZ", "ENZ", "HV", "HVD"};
  const std::vector<SourceLine> lines = SplitSourceLines(HeadOf(bytes));
  const auto tagged = std::count_if(lines.begin(), lines.end(), [](const SourceLine& line) {
    // The tag ends at the 8-byte field or at a comma inside it.
    std::string_view tag = line.text.substr(0, std::min<std::size_t>(8, line.text.find(',')));
    return std::find(kTags.begin(), kTags.end(), TrimBlanks(tag)) != kTags.end();
  });
  return !lines.empty() && 2 * static_cast<std::size_t>(tagged) >= lines.size();
}

void FillMeasureTable(Table& table, const InstrumentJob& job, Lang lang, const CellEncoder& encode) {
  const std::vector<JobRow> rows = job.Rows();
  StartMeasureRows(table, dkMeasure, static_cast<int>(rows.size()), lang, encode);
  int row = 1;
  for (const JobRow& cells : rows) {
    const std::string number = std::to_string(row);
    const std::array<std::string_view, 6> rowCells = {number, cells[0], cells[1], cells[2], cells[3], ""};
    table.SetRow(row, rowCells);
    ++row;
  }
}

std::string FormatHintText(const InstrumentFormat& format, const Detection& detection, const InstrumentJob& job,
                           Lang lang) {
  return FormatText(TextId::FormatHint, lang,
                    {format.name, format.id, detection.reason.Message(lang), job.UnitsText(lang)});
}

std::string InstrumentFilter(Lang lang) {
  std::string all;
  std::string each;
  for (const InstrumentFormat& format : InstrumentFormats()) {
    std::string patterns;
    for (std::string_view extension : format.extensions) {
      if (!patterns.empty()) patterns += ';';
      patterns += "*.";
      patterns += extension;
    }
    each += '|';
    each += format.name;
    each += " (" + patterns + ")|" + patterns;
    if (!all.empty()) all += ';';
    all += patterns;
  }
  // Formats are found by content, so a file under any name can be chosen too.
  return std::string(Text(TextId::FilterAllSupported, lang)) + " (" + all + ")|" + all + each + '|' +
         std::string(Text(TextId::FilterAnyFile, lang)) + " (*)|*";
}

}  // namespace quorvane::formats

namespace quorvane::formats {

Detection DetectByLines(std::string_view head, bool (*matches)(std::string_view line), std::string_view keys,
                        bool (*anchor)(std::string_view line)) {
  const std::vector<SourceLine> lines = SplitSourceLines(head);
  if (lines.empty()) return {};
  std::size_t matched = 0;
  bool anchored = false;
  for (const SourceLine& line : lines) {
    if (matches(line.text)) ++matched;
    if (anchor && anchor(line.text)) anchored = true;
  }
  if (matched == 0) return {};
  int confidence = static_cast<int>(matched * 90 / lines.size());
  if (anchored) confidence = std::min(100, confidence + 10);
  return {confidence, Failure{TextId::FormatReasonKeys,
                              {std::to_string(matched), std::to_string(lines.size()), std::string(keys)}}};
}

}  // namespace quorvane::formats

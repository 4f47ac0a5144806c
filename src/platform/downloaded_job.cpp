#include "platform/downloaded_job.h"

#include "formats/format_registry.h"

namespace quorvane {

bool IsDownloadSource(std::string_view from) { return from == "auto" || formats::FindFormat(from) != nullptr; }

namespace {

DownloadedJob ReadBytes(std::string_view bytes, std::string_view from, Lang lang, const CellEncoder& encode) {
  DownloadedJob result;
  const formats::InstrumentFormat* format = nullptr;
  formats::Detection detection;
  if (from == "auto") {
    const auto detected = formats::DetectFormat(bytes);
    if (!detected) return result;
    format = detected->format;
    detection = detected->detection;
  } else {
    format = formats::FindFormat(from);
    if (!format) return result;
    detection = format->detect(formats::HeadOf(bytes));
  }
  result.matched = true;
  result.formatId = std::string(format->id);
  result.formatName = std::string(format->name);
  result.reason = detection.reason.Message(lang);
  formats::JobRead read = format->read(bytes);
  if (!read.job) {
    result.error = std::string(format->name) + ": " + formats::LineFailureText(read.error, lang);
    return result;
  }
  formats::InstrumentJob& job = *read.job;
  formats::FillMeasureTable(result.table, job, lang, encode);
  result.records = static_cast<int>(job.job.records.size());
  result.hint = formats::FormatHintText(*format, detection, job, lang);
  for (const Failure& skipped : job.skipped) result.skipped.push_back(formats::LineFailureText(skipped, lang));
  result.job = std::move(job.job);
  return result;
}

}  // namespace

DownloadedJob ReadDownloadedJob(std::string_view bytes, std::string_view from, Lang lang, const CellEncoder& encode) {
  DownloadedJob result = ReadBytes(bytes, from, lang, encode);
  if (result.matched && !result.error) return result;
  const auto parity = EighthBitParity(bytes);
  if (!parity) return result;
  DownloadedJob stripped = ReadBytes(StripEighthBit(bytes), from, lang, encode);
  if (stripped.matched && !stripped.error) {
    stripped.strippedParity = parity;
    return stripped;
  }
  result.parityHint = parity;
  return result;
}

std::optional<std::string> ParityNote(const DownloadedJob& job, Lang lang) {
  const auto parity = job.strippedParity ? job.strippedParity : job.parityHint;
  if (!parity) return std::nullopt;
  // The stop bits cannot be told from the bytes; one is the usual.
  const std::string framing = FramingText({7, *parity, 1});
  return FormatText(job.strippedParity ? TextId::DownloadParityStripped : TextId::DownloadParityHint, lang,
                    {framing, framing});
}

}  // namespace quorvane

#include "formats/instrument_file.h"

#include "files/file_bytes.h"
#include "files/file_probe.h"
#include "files/record_reader.h"

namespace quorvane::formats {

InstrumentFileLoad ReadInstrumentFile(const std::string& path, std::string_view source, Lang lang,
                                      const ReadOptions& options) {
  InstrumentFileLoad load;
  // The probe refuses folders, devices, FIFOs and files too large before anything is read.
  const int probe = ProbeFileKind(path);
  if (probe < 0) {
    load.error = path + ": " + std::string(ProbeErrorText(probe, lang));
    return load;
  }
  const bool detect = source.empty() || source == "auto";
  if (!detect) {
    load.format = FindFormat(source);
    if (!load.format) {
      load.error = FormatText(TextId::FormatNotFound, lang, {path});
      return load;
    }
  }
  // Opened once: the head decides whether the rest is read.
  std::string bytes;
  const int read = ReadFileBytes(path, bytes, kHeadBytes, [&](std::string_view head) {
    if (!detect) {
      load.detection = load.format->detect(HeadOf(head));
      return true;
    }
    if (const auto detected = DetectFormat(head)) {
      load.format = detected->format;
      load.detection = detected->detection;
      return true;
    }
    load.head = head;
    return false;
  });
  if (read != rrOk) {
    load.error = Failure{read == rrTooLarge ? TextId::FileTooLarge : TextId::CannotOpenFile, {path}}.Message(lang);
    return load;
  }
  if (!load.format) {
    if (!source.empty()) load.error = FormatText(TextId::FormatNotFound, lang, {path});
    return load;
  }
  load.matched = true;
  JobRead job = load.format->read(bytes, options);
  if (!job.job) {
    load.error = path + ": " + LineFailureText(job.error, lang);
    return load;
  }
  load.job = std::move(*job.job);
  return load;
}

}  // namespace quorvane::formats

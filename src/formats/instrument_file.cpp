#include "formats/instrument_file.h"

#include <algorithm>
#include <fstream>

#include "files/file_probe.h"
#include "files/text_lines.h"

namespace quorvane::formats {

std::string FileHead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(8192, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return head;
}

InstrumentFileLoad ReadInstrumentFile(const std::string& path, std::string_view source, Lang lang) {
  InstrumentFileLoad load;
  // The probe refuses folders, devices, FIFOs and files too large before anything is read.
  const int probe = ProbeFileKind(path);
  if (probe < 0) {
    load.error = path + ": " + std::string(ProbeErrorText(probe, lang));
    return load;
  }
  const std::string head = FileHead(path);
  if (source.empty() || source == "auto") {
    const auto detected = DetectFormat(head);
    if (!detected) {
      if (!source.empty()) load.error = FormatText(TextId::FormatNotFound, lang, {path});
      return load;
    }
    load.format = detected->format;
    load.detection = detected->detection;
  } else {
    load.format = FindFormat(source);
    if (!load.format) {
      load.error = FormatText(TextId::FormatNotFound, lang, {path});
      return load;
    }
    load.detection = load.format->detect(HeadOf(head));
  }
  load.matched = true;
  std::string bytes;
  if (auto failure = ReadTextBytes(path, bytes)) {
    load.error = failure->Message(lang);
    return load;
  }
  JobRead read = load.format->read(bytes);
  if (!read.job) {
    load.error = path + ": " + read.error.Message(lang);
    return load;
  }
  load.job = std::move(*read.job);
  return load;
}

}  // namespace quorvane::formats

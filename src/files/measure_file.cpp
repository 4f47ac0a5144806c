#include "files/measure_file.h"

#include "files/file_probe.h"
#include "files/record_reader.h"
#include "files/text_lines.h"

namespace quorvane {

MeasureFileLoad LoadMeasureFile(const std::string& path) {
  MeasureFileLoad load;
  load.probe = ProbeFileKind(path);
  if (load.probe == pkBinary) {
    load.readResult = LoadMeasureBinary(path, load.lines);
  } else if (load.probe == pkText) {
    load.textError = LoadMeasureText(path, load.lines);
  }
  return load;
}

MeasureJobLoad LoadMeasureJob(const std::string& path, Table& table, TDataKind kind, Lang lang,
                              const CellEncoder& encode) {
  MeasureFileLoad load = LoadMeasureFile(path);
  MeasureJobLoad job{load.probe, load.readResult, load.textError, static_cast<int>(load.lines.size())};
  if (job.probe < 0 || job.textError) return job;
  LoadMeasureLines(table, kind, std::move(load.lines), lang, encode);
  return job;
}

namespace {

template <class Reader>
int LoadBinary(const std::string& path, std::vector<std::string>& lines, Reader read) {
  lines.clear();
  const int result = read(path, lines);
  if (result != rrOk) lines.clear();
  return result;
}

}  // namespace

int LoadMeasureBinary(const std::string& path, std::vector<std::string>& lines) {
  return LoadBinary(path, lines, ReadMeasureFile);
}

int LoadCoordBinary(const std::string& path, std::vector<std::string>& lines) {
  return LoadBinary(path, lines, ReadCoordFile);
}

std::optional<Failure> LoadMeasureText(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  auto read = ReadTextLines(path);
  if (!read) return read.Error();
  lines = std::move(read.Value());
  return std::nullopt;
}

std::optional<Failure> LoadCoordText(const std::string& path, std::vector<std::string>& lines) {
  return LoadMeasureText(path, lines);
}

}  // namespace quorvane

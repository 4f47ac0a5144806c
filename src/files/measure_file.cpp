#include "files/measure_file.h"

#include "files/file_probe.h"
#include "files/record_reader.h"
#include "files/text_lines.h"

namespace quorvane {

MeasureFileLoad LoadMeasureFile(const std::string& path) {
  MeasureFileLoad load;
  load.probe = ProbeFileKind(path);
  if (load.probe == pkBinary) {
    load.readResult = ReadMeasureFile(path, load.lines);
    if (load.readResult != rrOk) load.lines.clear();
  } else if (load.probe == pkText) {
    auto lines = ReadTextLines(path);
    if (lines) {
      load.lines = std::move(lines.Value());
    } else {
      load.textError = lines.Error();
    }
  }
  return load;
}

}  // namespace quorvane

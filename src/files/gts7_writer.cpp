#include "files/gts7_writer.h"

#include <array>
#include <memory>

#include "model/table_ops.h"

namespace quorvane {
namespace {

// Appends each line to one buffer; the file gets CR LF after each, the line
// list gets them as separate strings.
class Gts7Output {
 public:
  explicit Gts7Output(std::vector<std::string>* lines) : lines_(lines) {}
  explicit Gts7Output(ByteSink* sink) : lines_(nullptr), sink_(sink) {}

  // A GTS-7 keyword blank-filled to 8 characters, then the values after commas.
  void Record(std::string_view keyword, std::initializer_list<std::string_view> values) {
    std::string& out = Buffer();
    out += keyword;
    if (keyword.size() < 8) out.append(8 - keyword.size(), ' ');
    bool first = true;
    for (std::string_view value : values) {
      if (!first) out += ',';
      out += value;
      first = false;
    }
    EndLine();
  }

  void Line(std::string_view text) {
    Buffer() += text;
    EndLine();
  }

  std::string& Buffer() { return sink_ ? sink_->Buffer() : line_; }

 private:
  void EndLine() {
    if (lines_) {
      lines_->push_back(std::move(line_));
      line_.clear();
    } else {
      sink_->Buffer() += "\r\n";
      sink_->Spill();
    }
  }

  std::vector<std::string>* lines_;
  ByteSink* sink_ = nullptr;
  std::string line_;
};

void WriteHeader(std::string_view jobName, Gts7Output& out) {
  out.Buffer() += "JOB     ";
  out.Buffer() += jobName;
  out.Line(",");
  out.Line("INST    TotalStation");
  out.Line("UNITS   M,D");
}

// One measurement row's GTS-7 record, if it has one; `afterSc` tells whether
// the row before it (with a tag) was an SC record, whose coordinates follow
// the Coordinate group.
void WriteRow(std::span<const std::string_view> cells, std::uint32_t mask, bool& afterSc, Gts7Output& out) {
  std::array<std::string_view, 4> item;
  for (std::size_t i = 0; i < 4; ++i) item[i] = i + 1 < cells.size() ? TrimBlanks(cells[i + 1]) : std::string_view();
  const std::string_view key = item[0];
  if (key.empty()) return;

  if (key == "STA") {
    out.Record("STN", {item[1], item[2], item[3]});
  } else if (key == "SS") {
    out.Record("BS", {item[1], item[2]});
  } else if ((key == "SA" && (mask & smAngle)) || (key == "SD" && (mask & smDistance)) ||
             (key == "SC" && (mask & smCoordinate))) {
    out.Record("SS", {item[1], item[2], item[3]});
  } else if (key == "NEZ" || key == "ENZ") {
    // The coordinates of an observed point go with it; those of stations
    // and backsights are always written.
    if (!afterSc || (mask & smCoordinate)) {
      if (key == "NEZ") {
        out.Record("XYZ", {item[2], item[1], item[3]});
      } else {
        out.Record("XYZ", {item[1], item[2], item[3]});
      }
    }
  } else if (key == "HVD" && (mask & smDistance)) {
    out.Record("SD", {item[1], item[2], item[3]});
  } else if (key == "HV" && (mask & smAngle)) {
    out.Record("HV", {item[1], item[2]});
  }
  afterSc = key == "SC";
}

void WriteGts7(const Table& table, std::uint32_t mask, std::string_view jobName, Gts7Output& out) {
  WriteHeader(jobName, out);
  bool afterSc = false;
  for (int r = 1; r < table.RowCount(); ++r) {
    std::array<std::string_view, 5> cells;
    table.RowCells(r, cells);
    WriteRow(cells, mask, afterSc, out);
  }
}

}  // namespace

std::string JobNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/:");
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

bool IsGts7Path(std::string_view path) { return path.size() > 5 && path.ends_with(".gt7"); }

std::vector<std::string> Gts7Lines(const Table& table, std::uint32_t mask, std::string_view jobName) {
  std::vector<std::string> lines;
  Gts7Output out(&lines);
  WriteGts7(table, mask, jobName, out);
  return lines;
}

void WriteGts7(const Table& table, std::uint32_t mask, std::string_view jobName, ByteSink& sink) {
  Gts7Output out(&sink);
  WriteGts7(table, mask, jobName, out);
}

struct Gts7Stream::Output : Gts7Output {
  using Gts7Output::Gts7Output;
};

Gts7Stream::Gts7Stream(std::uint32_t mask, std::string_view jobName, ByteSink& sink)
    : mask_(mask), out_(std::make_unique<Output>(&sink)) {
  WriteHeader(jobName, *out_);
}

Gts7Stream::~Gts7Stream() = default;

void Gts7Stream::Row(std::span<const std::string_view> cells) { WriteRow(cells, mask_, afterSc_, *out_); }

std::string Gts7Bytes(const Table& table, std::uint32_t mask, std::string_view jobName) {
  ByteSink sink;
  sink.Buffer().reserve(table.RowCount() > 1 ? static_cast<std::size_t>(table.RowCount() - 1) * 36 : 0);
  WriteGts7(table, mask, jobName, sink);
  return std::move(sink.Buffer());
}

}  // namespace quorvane

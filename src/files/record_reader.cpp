#include "files/record_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "files/file_bytes.h"
#include "model/text_formats.h"

namespace quorvane {
namespace {

constexpr std::size_t kAngleRecord = 40;
constexpr std::size_t kFullRecord = 56;

// Record size by type byte; 0 for a type the file may not hold.
std::size_t RecordSize(unsigned type) {
  switch (type) {
    case 2:
    case 5: return kAngleRecord;
    case 1:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8: return kFullRecord;
    default: return 0;
  }
}

// The file is little-endian whatever the machine is.
std::uint64_t LittleEndian(std::string_view record, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(record[at + i]);
  return value;
}

double Float32At(std::string_view record, std::size_t at) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(LittleEndian(record, at, 4)));
}
double Float64At(std::string_view record, std::size_t at) { return std::bit_cast<double>(LittleEndian(record, at, 8)); }
double Int32At(std::string_view record, std::size_t at) {
  return std::bit_cast<std::int32_t>(static_cast<std::uint32_t>(LittleEndian(record, at, 4)));
}

std::string_view NameField(std::string_view record) { return record.substr(1, 9); }
std::string_view CodeField(std::string_view record) { return record.substr(10, 10); }

// Walks the records of a file, handing each one whole (type byte included)
// to `onRecord`, and gives the readers' result.
template <class OnRecord>
int WalkRecords(std::string_view bytes, OnRecord&& onRecord) {
  if (bytes.empty()) return rrEmpty;
  const auto kind = static_cast<unsigned char>(bytes[0]);
  if (kind != 1 && kind != 2) return rrBadFormat;
  std::size_t at = 1;
  while (at < bytes.size()) {
    const auto type = static_cast<unsigned char>(bytes[at]);
    const std::size_t size = RecordSize(type);
    if (size == 0) return rrBadType;
    if (bytes.size() - at < size) return rrReadError;
    onRecord(type, bytes.substr(at, size));
    at += size;
  }
  return rrOk;
}

// "%-8s" followed by each field after a comma.
std::string TaggedLine(std::string_view tag, std::initializer_list<std::string_view> fields) {
  std::size_t size = std::max<std::size_t>(tag.size(), 8);
  for (const auto& field : fields) size += field.size() + 1;
  std::string line;
  line.reserve(size);
  line = tag;
  if (line.size() < 8) line.resize(8, ' ');
  for (const auto& field : fields) {
    line += ',';
    line += field;
  }
  return line;
}

void AppendMeasureLines(unsigned type, std::string_view record, std::vector<std::string>& lines) {
  const std::string name = PointNameText(NameField(record));
  const std::string height = FormatFixed4(Float32At(record, 20));
  const auto angles = [&] {
    // Stored vertical first; the lines give the horizontal angle first.
    return std::pair{FormatAngleSeconds(Int32At(record, 28)), FormatAngleSeconds(Int32At(record, 24))};
  };
  const auto coordinates = [&] {
    return TaggedLine("NEZ", {FormatFixed4(Float64At(record, 24)), FormatFixed4(Float64At(record, 32)),
                              FormatFixed4(Float64At(record, 40))});
  };
  switch (type) {
    case 1:
      lines.push_back(TaggedLine("STA", {name, height, PointNameText(CodeField(record))}));
      lines.push_back(coordinates());
      break;
    case 2:
    case 5: {
      lines.push_back(TaggedLine("SA", {name, height, CodeText(CodeField(record))}));
      auto [h, v] = angles();
      lines.push_back(TaggedLine("HV", {h, v}));
      break;
    }
    case 3:
    case 6:
    case 7: {
      lines.push_back(TaggedLine("SD", {name, height, CodeText(CodeField(record))}));
      auto [h, v] = angles();
      lines.push_back(TaggedLine("HVD", {h, v, FormatFixed4(Float64At(record, 40))}));
      break;
    }
    case 4:
      lines.push_back(TaggedLine("SS", {name, height, CodeText(CodeField(record))}));
      lines.push_back(coordinates());
      break;
    case 8:
      lines.push_back(TaggedLine("SC", {name, height, CodeText(CodeField(record))}));
      lines.push_back(coordinates());
      break;
    default: break;
  }
}

void AppendCoordLine(unsigned type, std::string_view record, std::vector<std::string>& lines) {
  if (type != 1 && type != 4 && type != 8) return;
  const std::string code = type == 1 ? PointNameText(CodeField(record)) : CodeText(CodeField(record));
  lines.push_back(PointNameText(NameField(record)) + ',' + FormatFixed4(Float64At(record, 24)) + ',' +
                  FormatFixed4(Float64At(record, 32)) + ',' + FormatFixed4(Float64At(record, 40)) + ',' + code);
}

// A read failure ends the file where it happened: what was read decides
// unless it ran out of bytes, which is then the read error.
int ResultAfterRead(int io, int decoded) {
  if (io != rrReadError) return decoded;
  return decoded == rrBadType || decoded == rrBadFormat ? decoded : rrReadError;
}

template <class Reader>
int ReadFile(const std::string& path, std::vector<std::string>& lines, Reader reader) {
  std::string bytes;
  const int io = ReadFileBytes(path, bytes);
  if (io == rrCannotOpen || io == rrTooLarge) return io;
  return ResultAfterRead(io, reader(bytes, lines));
}

}  // namespace

int ReadMeasureRecords(std::string_view bytes, std::vector<std::string>& lines) {
  // Counted first, so the line list is allocated once.
  lines.reserve(lines.size() + 2 * static_cast<std::size_t>(CountRecords(bytes).Records()));
  return WalkRecords(bytes, [&](unsigned type, std::string_view record) { AppendMeasureLines(type, record, lines); });
}

int ReadCoordRecords(std::string_view bytes, std::vector<std::string>& lines) {
  return WalkRecords(bytes, [&](unsigned type, std::string_view record) { AppendCoordLine(type, record, lines); });
}

int ReadMeasureFile(const std::string& path, std::vector<std::string>& lines) {
  return ReadFile(path, lines, ReadMeasureRecords);
}

int ReadCoordFile(const std::string& path, std::vector<std::string>& lines) {
  return ReadFile(path, lines, ReadCoordRecords);
}

int RecordCensus::Records() const {
  int total = 0;
  for (int count : byType) total += count;
  return total;
}

RecordCensus CountRecords(std::string_view bytes) {
  RecordCensus census;
  census.result = WalkRecords(bytes, [&](unsigned type, std::string_view) { ++census.byType[type]; });
  return census;
}

RecordCensus CountRecordsInFile(const std::string& path) {
  std::string bytes;
  const int io = ReadFileBytes(path, bytes);
  if (io == rrCannotOpen || io == rrTooLarge) return RecordCensus{io, {}};
  RecordCensus census = CountRecords(bytes);
  census.result = ResultAfterRead(io, census.result);
  return census;
}

}  // namespace quorvane

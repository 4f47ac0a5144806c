#include "files/record_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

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

bool IsKindByte(char byte) { return byte == 1 || byte == 2; }

// Whether every number the record's layout holds is finite: the height, and
// N, E, Z or the slope distance. Angles are integers and always are.
bool HoldsFiniteValues(unsigned type, std::string_view record) {
  if (!std::isfinite(Float32At(record, 20))) return false;
  switch (type) {
    case 1:
    case 4:
    case 8:
      return std::isfinite(Float64At(record, 24)) && std::isfinite(Float64At(record, 32)) &&
             std::isfinite(Float64At(record, 40));
    case 3:
    case 6:
    case 7: return std::isfinite(Float64At(record, 40));
    default: return true;
  }
}

// Hands each whole record of `bytes` from `at` on (type byte included) to
// `onRecord`, leaving `at` where the first incomplete record starts; gives
// rrBadType at a type the file may not hold and rrDamaged at a record with a
// value that is no finite number.
template <class OnRecord>
int WalkWholeRecords(std::string_view bytes, std::size_t& at, OnRecord&& onRecord) {
  while (at < bytes.size()) {
    const unsigned type = static_cast<unsigned char>(bytes[at]);
    const std::size_t size = RecordSize(type);
    if (size == 0) return rrBadType;
    if (bytes.size() - at < size) break;
    if (!HoldsFiniteValues(type, bytes.substr(at, size))) return rrDamaged;
    onRecord(static_cast<unsigned char>(bytes[at]), bytes.substr(at, size));
    at += size;
  }
  return rrOk;
}

// Walks the records of a file's bytes, handing each one whole to
// `onRecord`, and gives the readers' result.
template <class OnRecord>
int WalkRecords(std::string_view bytes, OnRecord&& onRecord) {
  if (bytes.empty()) return rrEmpty;
  if (!IsKindByte(bytes[0])) return rrBadFormat;
  std::size_t at = 1;
  if (const int walked = WalkWholeRecords(bytes, at, onRecord); walked != rrOk) return walked;
  return at < bytes.size() ? rrReadError : rrOk;
}

// `line` becomes "%-8s" of the tag followed by each field after a comma.
void SetTaggedLine(std::string& line, std::string_view tag, std::initializer_list<std::string_view> fields) {
  line.assign(tag);
  if (line.size() < 8) line.resize(8, ' ');
  for (const auto& field : fields) {
    line += ',';
    line += field;
  }
}

// The two lines of a record, made in `line` one after the other, so a large
// file is read without an allocation per line.
template <class OnLine>
void MeasureLinesOf(unsigned type, std::string_view record, std::string& line, OnLine&& onLine) {
  const std::string name = PointNameText(NameField(record));
  const std::string height = FormatFixed4(Float32At(record, 20));
  const auto coordinates = [&] {
    SetTaggedLine(line, "NEZ",
                  {FormatFixed4(Float64At(record, 24)), FormatFixed4(Float64At(record, 32)),
                   FormatFixed4(Float64At(record, 40))});
    onLine(std::string_view(line));
  };
  // Stored vertical first; the lines give the horizontal angle first.
  const auto horizontal = [&] { return FormatAngleSeconds(Int32At(record, 28)); };
  const auto vertical = [&] { return FormatAngleSeconds(Int32At(record, 24)); };
  const auto station = [&](std::string_view tag, std::string_view code) {
    SetTaggedLine(line, tag, {name, height, code});
    onLine(std::string_view(line));
  };
  switch (type) {
    case 1:
      station("STA", PointNameText(CodeField(record)));
      coordinates();
      break;
    case 2:
    case 5:
      station("SA", CodeText(CodeField(record)));
      SetTaggedLine(line, "HV", {horizontal(), vertical()});
      onLine(std::string_view(line));
      break;
    case 3:
    case 6:
    case 7:
      station("SD", CodeText(CodeField(record)));
      SetTaggedLine(line, "HVD", {horizontal(), vertical(), FormatFixed4(Float64At(record, 40))});
      onLine(std::string_view(line));
      break;
    case 4:
      station("SS", CodeText(CodeField(record)));
      coordinates();
      break;
    case 8:
      station("SC", CodeText(CodeField(record)));
      coordinates();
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
  return decoded == rrBadType || decoded == rrDamaged || decoded == rrBadFormat ? decoded : rrReadError;
}

template <class Reader>
int ReadFile(const std::string& path, std::vector<std::string>& lines, Reader reader) {
  std::string bytes;
  const int io = ReadFileBytes(path, bytes);
  if (io == rrCannotOpen || io == rrTooLarge) return io;
  return ResultAfterRead(io, reader(bytes, lines));
}

}  // namespace

int ForEachMeasureLine(std::string_view bytes, const std::function<void(std::string_view)>& onLine) {
  std::string line;
  return WalkRecords(bytes,
                     [&](unsigned type, std::string_view record) { MeasureLinesOf(type, record, line, onLine); });
}

namespace {

// Walks the records of a file read in pieces of whole records, so a large
// file is never held whole: from byte `begin` (0: the start, kind byte
// included; else where a record starts) up to byte `end`, handing each
// record and where it starts to `onRecord`. The result is what the walk over
// the whole file's bytes would give, as a read of the file gives it.
template <class OnRecord>
int WalkRecordFile(const std::string& path, std::uint64_t begin, std::uint64_t end, OnRecord&& onRecord) {
  const OpenedFile opened = OpenRegularFile(path);
  if (opened.result != rrOk) return opened.result;
  if (begin > 0 && std::fseek(opened.file.get(), static_cast<long>(begin), SEEK_SET) != 0) return rrReadError;
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece + kFullRecord);
  std::uint64_t position = begin;  // where buffer[0] is in the file
  std::size_t held = 0;
  bool started = begin > 0;
  for (;;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, end - position - held));
    const std::size_t got = std::fread(buffer.get() + held, 1, want, opened.file.get());
    held += got;
    if (position + held > kMaxFileBytes) return rrTooLarge;
    std::size_t at = 0;
    if (!started && held > 0) {
      if (!IsKindByte(buffer[0])) return rrBadFormat;
      started = true;
      at = 1;
    }
    const std::string_view piece(buffer.get(), held);
    const int walked = WalkWholeRecords(piece, at, [&](unsigned type, std::string_view record) {
      onRecord(type, record, position + static_cast<std::uint64_t>(record.data() - piece.data()));
    });
    if (walked != rrOk) return walked;
    std::memmove(buffer.get(), buffer.get() + at, held - at);
    position += at;
    held -= at;
    if (got < want || want == 0 || position + held >= end) {
      const int decoded = !started ? rrEmpty : held > 0 ? rrReadError : rrOk;
      return ResultAfterRead(std::ferror(opened.file.get()) ? rrReadError : rrOk, decoded);
    }
  }
}

}  // namespace

int ForEachMeasureLineOfFile(const std::string& path, const std::function<void(std::string_view)>& onLine,
                             std::uint64_t begin, std::uint64_t end) {
  std::string line;
  return WalkRecordFile(path, begin, end, [&](unsigned type, std::string_view record, std::uint64_t) {
    MeasureLinesOf(type, record, line, onLine);
  });
}

RecordFileSurvey SurveyRecordFile(const std::string& path, std::uint64_t splitAt) {
  RecordFileSurvey survey;
  survey.result = WalkRecordFile(path, 0, kWholeFile, [&](unsigned, std::string_view, std::uint64_t offset) {
    if (survey.split == kWholeFile && offset >= splitAt) {
      survey.split = offset;
      survey.recordsBeforeSplit = survey.records;
    }
    ++survey.records;
  });
  if (survey.split == kWholeFile) survey.recordsBeforeSplit = survey.records;
  return survey;
}

int ReadMeasureRecords(std::string_view bytes, std::vector<std::string>& lines) {
  // Counted first, so the line list is allocated once.
  lines.reserve(lines.size() + 2 * static_cast<std::size_t>(CountRecords(bytes).Records()));
  return ForEachMeasureLine(bytes, [&](std::string_view line) { lines.emplace_back(line); });
}

int ReadCoordRecords(std::string_view bytes, std::vector<std::string>& lines) {
  return WalkRecords(bytes, [&](unsigned type, std::string_view record) { AppendCoordLine(type, record, lines); });
}

int ReadMeasureFile(const std::string& path, std::vector<std::string>& lines) {
  return ForEachMeasureLineOfFile(path, [&](std::string_view line) { lines.emplace_back(line); });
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
  RecordCensus census;
  census.result = WalkRecordFile(path, 0, kWholeFile,
                                 [&](unsigned type, std::string_view, std::uint64_t) { ++census.byType[type]; });
  return census;
}

}  // namespace quorvane

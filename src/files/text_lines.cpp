#include "files/text_lines.h"

#include "files/file_bytes.h"
#include "files/record_reader.h"
#include "model/line_breaks.h"

namespace quorvane {

TextLineCursor::TextLineCursor(std::string_view bytes) : lines_(WithoutBom(bytes)) {}

bool TextLineCursor::Next(std::string_view& line) { return lines_.Next(line); }

void ForEachTextLine(std::string_view bytes, const std::function<void(std::string_view)>& onLine) {
  ForEachLine(WithoutBom(bytes), onLine);
}

std::size_t CountTextLines(std::string_view bytes) {
  TextLineCursor cursor(bytes);
  std::size_t count = 0;
  for (std::string_view line; cursor.Next(line);) ++count;
  return count;
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  ForEachTextLine(bytes, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::optional<Failure> ReadTextBytes(const std::string& path, std::string& bytes) {
  const int read = ReadFileBytes(path, bytes);
  if (read == rrTooLarge) return Failure{TextId::FileTooLarge, {path}};
  if (read != rrOk) return Failure{TextId::CannotOpenFile, {path}};
  return std::nullopt;
}

Result<std::vector<std::string>> ReadTextLines(const std::string& path) {
  std::string bytes;
  if (auto failure = ReadTextBytes(path, bytes)) return *failure;
  return SplitTextLines(bytes);
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const auto& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace quorvane

#include "files/text_lines.h"

#include "files/file_bytes.h"
#include "files/record_reader.h"

namespace quorvane {

TextLineCursor::TextLineCursor(std::string_view bytes) : rest_(bytes) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (rest_.starts_with(kBom)) rest_.remove_prefix(kBom.size());
}

bool TextLineCursor::Next(std::string_view& line) {
  if (rest_.empty()) return false;
  const std::size_t end = rest_.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    line = rest_;
    rest_ = {};
    return true;
  }
  line = rest_.substr(0, end);
  const bool crLf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
  rest_.remove_prefix(end + (crLf ? 2 : 1));
  return true;
}

void ForEachTextLine(std::string_view bytes, const std::function<void(std::string_view)>& onLine) {
  TextLineCursor cursor(bytes);
  for (std::string_view line; cursor.Next(line);) onLine(line);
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
  if (read == rrTooLarge) return Failure{TextId::FileTooLarge, path};
  if (read != rrOk) return Failure{TextId::CannotOpenFile, path};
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

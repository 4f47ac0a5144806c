#include "files/file_probe.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "files/file_bytes.h"

namespace quorvane {
namespace {

constexpr std::size_t kProbeBytes = 10;

bool IsControlByte(unsigned char b) { return b <= 0x08 || (b >= 0x0E && b <= 0x1F) || b == 0x7F; }

}  // namespace

int ProbeBytes(std::string_view firstBytes) {
  if (firstBytes.empty()) return pkEmpty;
  for (unsigned char b : firstBytes.substr(0, kProbeBytes)) {
    if (IsControlByte(b)) return pkBinary;
  }
  return pkText;
}

int ProbeFileKind(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return pkCannotOpen;
  if (!std::filesystem::is_regular_file(status)) return pkReadError;
  if (const std::uintmax_t size = std::filesystem::file_size(path, error); !error && size > kMaxFileBytes) {
    return pkTooLarge;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return pkCannotOpen;
  char buffer[kProbeBytes];
  const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
  if (got == 0) return std::ferror(file.get()) ? pkReadError : pkEmpty;
  return ProbeBytes(std::string_view(buffer, got));
}

std::string_view ProbeErrorText(int code, Lang lang) {
  switch (code) {
    case pkText: return Text(TextId::ProbeText, lang);
    case pkBinary: return Text(TextId::ProbeBinary, lang);
    case pkCannotOpen: return Text(TextId::ProbeCannotOpen, lang);
    case pkEmpty: return Text(TextId::ProbeEmpty, lang);
    case pkReadError: return Text(TextId::ProbeReadError, lang);
    case pkTooLarge: return Text(TextId::ProbeTooLarge, lang);
    default: return Text(TextId::ProbeUnknown, lang);
  }
}

std::string_view LoadErrorText(int code, Lang lang) {
  switch (code) {
    case 0: return Text(TextId::LoadOk, lang);
    case -1: return Text(TextId::LoadCannotOpen, lang);
    case -2: return Text(TextId::LoadEmpty, lang);
    case -3: return Text(TextId::LoadReadError, lang);
    case -4: return Text(TextId::LoadBadType, lang);
    case -5: return Text(TextId::LoadBadData, lang);
    case -6: return Text(TextId::LoadBadFormat, lang);
    case -7: return Text(TextId::LoadTooLarge, lang);
    default: return Text(TextId::LoadUnknown, lang);
  }
}

}  // namespace quorvane

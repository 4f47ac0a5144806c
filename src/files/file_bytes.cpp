#include "files/file_bytes.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "files/record_reader.h"

namespace quorvane {

int ReadFileBytes(const std::string& path, std::string& bytes) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return rrCannotOpen;
  // Checked before opening: opening a FIFO would wait for a writer, and a device never ends.
  if (!std::filesystem::is_regular_file(status)) return rrReadError;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > kMaxFileBytes) return rrTooLarge;

  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return rrCannotOpen;
  if (!error) bytes.reserve(bytes.size() + static_cast<std::size_t>(size));
  constexpr std::size_t kBlock = 1 << 16;
  std::size_t read = 0;
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + kBlock);
    const std::size_t got = std::fread(bytes.data() + had, 1, kBlock, file.get());
    bytes.resize(had + got);
    read += got;
    if (read > kMaxFileBytes) return rrTooLarge;
    if (got < kBlock) break;
  }
  return std::ferror(file.get()) ? rrReadError : rrOk;
}

}  // namespace quorvane

#include "files/file_bytes.h"

#include <cstdio>
#include <memory>

#include "files/record_reader.h"

namespace quorvane {

int ReadFileBytes(const std::string& path, std::string& bytes) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return rrCannotOpen;
  constexpr std::size_t kBlock = 1 << 16;
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + kBlock);
    const std::size_t got = std::fread(bytes.data() + had, 1, kBlock, file.get());
    bytes.resize(had + got);
    if (got < kBlock) break;
  }
  return std::ferror(file.get()) ? rrReadError : rrOk;
}

}  // namespace quorvane

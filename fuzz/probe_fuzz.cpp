#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/file_probe.h"

// Only the first ten bytes count, and the result is one of three.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int kind = quorvane::ProbeBytes(bytes);
  if (kind != quorvane::pkText && kind != quorvane::pkBinary && kind != quorvane::pkEmpty) std::abort();
  if ((kind == quorvane::pkEmpty) != bytes.empty()) std::abort();
  if (quorvane::ProbeBytes(bytes.substr(0, 10)) != kind) std::abort();
  return 0;
}

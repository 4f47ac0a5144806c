#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace quorvane::bench {

// A binary job as the instrument writes it: the file kind byte, then
// `records` records cycling through all eight types (a station, a backsight,
// then observations), little-endian, names and codes of varying length.
inline std::string MakeRecordJob(int records) {
  const auto put = [](std::string& out, std::size_t at, const void* value, std::size_t width) {
    unsigned char bytes[8];
    std::memcpy(bytes, value, width);
    for (std::size_t i = 0; i < width; ++i) out[at + i] = static_cast<char>(bytes[i]);  // little-endian hosts
  };
  static constexpr std::uint8_t kCycle[] = {1, 4, 2, 3, 5, 6, 7, 8};
  std::string file(1, '\x01');
  file.reserve(1 + static_cast<std::size_t>(records) * 56);
  for (int i = 0; i < records; ++i) {
    const std::uint8_t type = kCycle[i % 8];
    std::string record(type == 2 || type == 5 ? 40 : 56, '\0');
    record[0] = static_cast<char>(type);
    char name[16];
    char code[16] = "";
    std::snprintf(name, sizeof name, "P%d", i % 100000000);
    if (i % 3 != 0) std::snprintf(code, sizeof code, "CODE%d", i % 1000);
    std::memcpy(record.data() + 1, name, std::strlen(name));
    std::memcpy(record.data() + 10, code, std::strlen(code));
    const float height = 1.5f + static_cast<float>(i % 7) * 0.1f;
    put(record, 20, &height, 4);
    if (type == 1 || type == 4 || type == 8) {
      const double nez[3] = {3000000.0 + i * 0.125, 500000.0 - i * 0.25, 50.0 + (i % 100) * 0.01};
      for (int k = 0; k < 3; ++k) put(record, 24 + 8 * k, &nez[k], 8);
    } else {
      const std::int32_t vertical = 324000 + i % 3600;
      const std::int32_t horizontal = (i * 37) % 1296000;
      put(record, 24, &vertical, 4);
      put(record, 28, &horizontal, 4);
      if (record.size() == 56) {
        const double slope = 10.0 + (i % 5000) * 0.001;
        put(record, 40, &slope, 8);
      }
    }
    file += record;
  }
  return file;
}

}  // namespace quorvane::bench

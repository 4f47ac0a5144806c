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

// Coordinate text in layout 1 ("PT,E,N,Z,PO"), comma separated, CR LF.
inline std::string MakeCoordinateText(int lines) {
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 48);
  char line[128];
  for (int i = 0; i < lines; ++i) {
    const int n = std::snprintf(line, sizeof line, "P%d,%.4f,%.4f,%.4f,%s%d\r\n", i, 500000.0 - i * 0.25,
                                3000000.0 + i * 0.125, 50.0 + (i % 100) * 0.01, i % 3 ? "CODE" : "", i % 1000);
    text.append(line, static_cast<std::size_t>(n));
  }
  return text;
}

// What the instrument sends on export: its tags blank-filled to 8, fields
// after commas, angles in whole seconds, CR LF; station, backsight and
// observation pairs in turn.
inline std::string MakeInstrumentStream(int lines) {
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 40);
  char line[128];
  for (int i = 0; i < lines; ++i) {
    const int pair = i / 2;
    int n = 0;
    if (i % 2 == 0) {
      static constexpr const char* kTags[] = {"EST", "RE", "SD", "SA"};
      n = std::snprintf(line, sizeof line, "%-8s,P%d,1.500,CODE%d\r\n", kTags[pair % 4], pair, pair % 100);
    } else if (pair % 4 < 2) {
      n = std::snprintf(line, sizeof line, "ENZ     ,%.4f,%.4f,%.4f\r\n", 500000.0 - pair * 0.25,
                        3000000.0 + pair * 0.125, 50.0 + (pair % 100) * 0.01);
    } else if (pair % 4 == 2) {
      n = std::snprintf(line, sizeof line, "HVD     ,%d,%d,%.4f\r\n", (pair * 37) % 1296000, 324000 + pair % 3600,
                        10.0 + (pair % 5000) * 0.001);
    } else {
      n = std::snprintf(line, sizeof line, "HV      ,%d,%d\r\n", (pair * 37) % 1296000, 324000 + pair % 3600);
    }
    text.append(line, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace quorvane::bench

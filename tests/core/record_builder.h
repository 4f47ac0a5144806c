#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Builds the instrument's binary record files for tests, so each test shows
// the bytes it means. The wire layout is restated here on purpose:
//   file:   byte 0 kind (1 or 2), then records back to back
//   record: 0 type, 1..9 name (NUL-terminated within 9), 10..19 code (within 10),
//           20 float32 height
//   types 1, 4, 8 (56 bytes): 24 float64 N, 32 float64 E, 40 float64 Z, 48..55 unused
//   types 2, 5 (40 bytes):    24 int32 vertical ", 28 int32 horizontal ", 32..39 unused
//   types 3, 6, 7 (56 bytes): 24 int32 vertical ", 28 int32 horizontal ", 32..39 unused,
//                             40 float64 slope distance, 48..55 unused
// All numbers little-endian. Unused bytes are filled with 0xA5 so that a
// reader looking in the wrong place shows it.
namespace quorvane::test_records {

struct Record {
  std::uint8_t type = 1;
  std::string name;  // written as is, NUL-filled to 9 bytes (no NUL when 9 long)
  std::string code;  // NUL-filled to 10 bytes
  float height = 0;
  double n = 0, e = 0, z = 0;                 // types 1, 4, 8
  std::int32_t horizontal = 0, vertical = 0;  // types 2, 3, 5, 6, 7
  double slope = 0;                           // types 3, 6, 7
};

inline Record Coordinates(std::uint8_t type, std::string name, std::string code, float height, double n, double e,
                          double z) {
  Record r;
  r.type = type;
  r.name = std::move(name);
  r.code = std::move(code);
  r.height = height;
  r.n = n;
  r.e = e;
  r.z = z;
  return r;
}

inline Record Angles(std::uint8_t type, std::string name, std::string code, float height, std::int32_t horizontal,
                     std::int32_t vertical, double slope = 0) {
  Record r;
  r.type = type;
  r.name = std::move(name);
  r.code = std::move(code);
  r.height = height;
  r.horizontal = horizontal;
  r.vertical = vertical;
  r.slope = slope;
  return r;
}

namespace detail {

inline void PutLittleEndian(std::string& out, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void PutFloat32(std::string& out, std::size_t at, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutLittleEndian(out, at, bits, 4);
}

inline void PutFloat64(std::string& out, std::size_t at, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, 8);
  PutLittleEndian(out, at, bits, 8);
}

inline void PutInt32(std::string& out, std::size_t at, std::int32_t value) {
  PutLittleEndian(out, at, static_cast<std::uint32_t>(value), 4);
}

inline void PutText(std::string& out, std::size_t at, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out[at + i] = i < text.size() ? text[i] : '\0';
}

}  // namespace detail

// The bytes of one record; an unknown type gives just the type byte.
inline std::string RecordBytes(const Record& r) {
  std::size_t size = 1;
  switch (r.type) {
    case 2:
    case 5: size = 40; break;
    case 1:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8: size = 56; break;
    default: return std::string(1, static_cast<char>(r.type));
  }
  std::string out(size, '\xA5');
  out[0] = static_cast<char>(r.type);
  detail::PutText(out, 1, r.name, 9);
  detail::PutText(out, 10, r.code, 10);
  detail::PutFloat32(out, 20, r.height);
  if (r.type == 1 || r.type == 4 || r.type == 8) {
    detail::PutFloat64(out, 24, r.n);
    detail::PutFloat64(out, 32, r.e);
    detail::PutFloat64(out, 40, r.z);
  } else {
    detail::PutInt32(out, 24, r.vertical);
    detail::PutInt32(out, 28, r.horizontal);
    if (size == 56) detail::PutFloat64(out, 40, r.slope);
  }
  return out;
}

// A whole file: the kind byte, then the records.
inline std::string RecordFile(const std::vector<Record>& records, std::uint8_t kind = 1) {
  std::string out(1, static_cast<char>(kind));
  for (const auto& r : records) out += RecordBytes(r);
  return out;
}

}  // namespace quorvane::test_records

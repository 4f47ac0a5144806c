#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/length_units.h"
#include "survey/reduce.h"

namespace quorvane::survey::json {

// Small JSON pieces for the adjustment reports. Numbers go through
// std::to_chars with a fixed count of decimals, never the locale.

// `decimals` decimals; a value that rounds to zero has no sign; no finite value is null.
void AppendNumber(std::string& out, double value, int decimals);
void AppendString(std::string& out, std::string_view text);

// The members of one JSON object, written in order: `{"key": value, ...}`.
class Members {
 public:
  explicit Members(std::string& out, std::string_view separator = ", ");
  ~Members();
  Members(const Members&) = delete;
  Members& operator=(const Members&) = delete;

  // The key; the caller writes the value.
  std::string& Key(std::string_view key);
  void Number(std::string_view key, std::optional<double> value, int decimals);
  void Integer(std::string_view key, long long value);
  void String(std::string_view key, std::string_view text);
  void Bool(std::string_view key, bool value);

 private:
  std::string& out_;
  std::string_view separator_;
  bool first_ = true;
};

// "units": {"lengths": "m", "output": "ft"}: a report's lengths are metres
// whatever unit its coordinates were written in (`output`). With `file`,
// also the job file's units and whether each was assumed, the file stating none:
// "file_length": "usft", "file_length_assumed": true, "file_angle": "gon", "file_angle_assumed": false.
void AppendUnits(Members& report, LengthUnit output, const JobUnits* file = nullptr);

// A list of objects, one a line.
template <class Items, class Append>
void AppendList(std::string& out, const Items& items, Append append) {
  out += '[';
  bool first = true;
  for (const auto& item : items) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    append(out, item);
  }
  out += first ? "]" : "\n ]";
}

// Warnings as the reports list them, one a line: the row and the words in `lang`.
void AppendWarnings(std::string& out, std::span<const Warning> warnings, Lang lang, const ToUtf8& toUtf8);

}  // namespace quorvane::survey::json

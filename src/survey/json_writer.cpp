#include "survey/json_writer.h"

#include <charconv>
#include <cmath>
#include <string>

namespace quorvane::survey::json {

void AppendNumber(std::string& out, double value, int decimals) {
  char buffer[64];
  const auto [end, ec] = std::isfinite(value)
                             ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals)
                             : std::to_chars_result{buffer, std::errc::value_too_large};
  if (ec != std::errc()) {
    out += "null";
    return;
  }
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string_view::npos) text.remove_prefix(1);
  out += text;
}

void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[(c >> 4) & 0xf];
          out += kHex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

Members::Members(std::string& out, std::string_view separator) : out_(out), separator_(separator) { out_ += '{'; }
Members::~Members() { out_ += '}'; }

std::string& Members::Key(std::string_view key) {
  if (!first_) out_ += separator_;
  first_ = false;
  AppendString(out_, key);
  out_ += ": ";
  return out_;
}

void Members::Number(std::string_view key, std::optional<double> value, int decimals) {
  if (value) {
    AppendNumber(Key(key), *value, decimals);
  } else {
    Key(key) += "null";
  }
}

void Members::Integer(std::string_view key, long long value) { Key(key) += std::to_string(value); }
void Members::String(std::string_view key, std::string_view text) { AppendString(Key(key), text); }
void Members::Bool(std::string_view key, bool value) { Key(key) += value ? "true" : "false"; }

void AppendWarnings(std::string& out, std::span<const Warning> warnings, Lang lang, const ToUtf8& toUtf8) {
  AppendList(out, warnings, [&](std::string& to, const Warning& warning) {
    Members members(to);
    members.Integer("row", warning.row);
    // A job read from another maker's file names the file's line as well.
    if (warning.line > 0) members.Integer("line", warning.line);
    members.String("text", WarningText(warning.what, lang, toUtf8));
  });
}

void AppendUnits(Members& report, LengthUnit output, const JobUnits* file) {
  Members units(report.Key("units"));
  units.String("lengths", UnitSymbol(LengthUnit::Metres));
  units.String("output", UnitSymbol(output));
  if (!file) return;
  units.String("file_length", UnitSymbol(file->length));
  units.Bool("file_length_assumed", !file->lengthStated);
  units.String("file_angle", file->angle);
  units.Bool("file_angle_assumed", !file->angleStated);
}

}  // namespace quorvane::survey::json

#include "survey/angles.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "model/table_ops.h"

namespace quorvane::survey {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Two digits from `digits` at `at`, a missing digit read as 0 ("12.3" is 12° 30').
int TwoDigits(std::string_view digits, std::size_t at) {
  int value = 0;
  for (std::size_t i = at; i < at + 2; ++i) value = value * 10 + (i < digits.size() ? digits[i] - '0' : 0);
  return value;
}

}  // namespace

Result<double> ParseDms(std::string_view text) {
  const std::string_view trimmed = TrimBlanks(text);
  const Failure bad{TextId::SurveyBadAngle, std::string(trimmed)};
  std::string_view s = trimmed;
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const std::size_t point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  const std::string_view digits = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
  // Degrees beyond nine digits are no angle an instrument records.
  if (whole.empty() || whole.size() > 9) return bad;
  for (char c : whole)
    if (!IsDigit(c)) return bad;
  for (char c : digits)
    if (!IsDigit(c)) return bad;

  std::int64_t degrees = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), degrees);
  const int minutes = TwoDigits(digits, 0);
  const int seconds = TwoDigits(digits, 2);
  if (minutes >= 60 || seconds >= 60) return Failure{TextId::SurveyAngleOver60, std::string(trimmed)};
  // Digits past the seconds are a decimal fraction of a second.
  double fraction = 0;
  double unit = 0.1;
  for (std::size_t i = 4; i < digits.size(); ++i, unit /= 10) fraction += (digits[i] - '0') * unit;

  const double value = static_cast<double>(degrees) + minutes / 60.0 + (seconds + fraction) / 3600.0;
  return negative ? -value : value;
}

std::string FormatDms(double degrees, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 6) decimals = 6;
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const bool negative = std::signbit(degrees) && degrees != 0;
  const double scaled = std::fabs(degrees) * 3600.0 * static_cast<double>(scale) + 0.5;
  // Far beyond any angle; keep the text defined.
  const std::int64_t units = scaled < 9.0e15 ? static_cast<std::int64_t>(scaled) : 0;

  const std::int64_t secondsTotal = units / scale;
  std::string text = negative && units != 0 ? "-" : "";
  text += std::to_string(secondsTotal / 3600);
  text += '.';
  const auto minutes = static_cast<int>((secondsTotal % 3600) / 60);
  const auto seconds = static_cast<int>(secondsTotal % 60);
  text += static_cast<char>('0' + minutes / 10);
  text += static_cast<char>('0' + minutes % 10);
  text += static_cast<char>('0' + seconds / 10);
  text += static_cast<char>('0' + seconds % 10);
  std::string fraction(static_cast<std::size_t>(decimals), '0');
  std::int64_t part = units % scale;
  for (int i = decimals; i-- > 0; part /= 10)
    fraction[static_cast<std::size_t>(i)] = static_cast<char>('0' + part % 10);
  return text + fraction;
}

std::string FormatAzimuth(double degrees, int decimals) {
  std::string text = FormatDms(NormalizeDegrees(degrees), decimals);
  if (text.starts_with("360.")) text.replace(0, 3, "0");
  return text;
}

double NormalizeDegrees(double degrees) {
  double value = std::fmod(degrees, 360.0);
  if (value < 0) value += 360.0;
  // fmod of a tiny negative value plus 360 can round to 360 itself.
  return value >= 360.0 ? 0.0 : value;
}

}  // namespace quorvane::survey

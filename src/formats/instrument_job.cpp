#include "formats/instrument_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "model/table_ops.h"
#include "model/text_formats.h"

namespace quorvane::formats {

std::string Note::Message(Lang lang) const {
  // Arguments that are notes of their own (a field's name) stay as given.
  return FormatText(id, lang, std::span<const std::string>(args));
}

std::string LineNote::Message(Lang lang) const {
  // Line 0: about the whole file.
  if (line <= 0) return what.Message(lang);
  return FormatText(TextId::FormatAtLine, lang, {std::to_string(line), what.Message(lang)});
}

std::string InstrumentJob::UnitsText(Lang lang) const {
  std::string text;
  for (TextId unit : units) {
    if (!text.empty()) text += ", ";
    text += Text(unit, lang);
  }
  return text;
}

namespace {

bool IsFraming(char c) { return c == '\x02' || c == '\x03' || c == '\x1a' || c == '\0'; }

std::string_view TrimLine(std::string_view text) {
  while (!text.empty() && (IsFraming(text.front()) || text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (IsFraming(text.back()) || text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::vector<SourceLine> SplitSourceLines(std::string_view bytes) {
  std::vector<SourceLine> lines;
  int number = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
    const std::string_view text = TrimLine(bytes.substr(start, i - start));
    if (!text.empty()) lines.push_back({number, text});
    if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
    start = i + 1;
    ++number;
  }
  return lines;
}

std::string_view HeadOf(std::string_view bytes, std::size_t limit) {
  if (bytes.size() <= limit) return bytes;
  const std::string_view head = bytes.substr(0, limit);
  const std::size_t lastBreak = head.find_last_of("\r\n");
  return lastBreak == std::string_view::npos ? head : head.substr(0, lastBreak);
}

std::vector<std::string_view> SplitFields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t at = text.find(separator);
    fields.push_back(TrimBlanks(text.substr(0, at)));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return fields;
}

TextId UnitText(AngleUnit unit) {
  switch (unit) {
    case AngleUnit::Dms: return TextId::UnitDms;
    case AngleUnit::Degrees: return TextId::UnitDegrees;
    case AngleUnit::Gon: return TextId::UnitGon;
    case AngleUnit::Mil: return TextId::UnitMil;
  }
  return TextId::UnitDms;
}

TextId UnitText(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::Metres: return TextId::UnitMetres;
    case LengthUnit::Feet: return TextId::UnitFeet;
    case LengthUnit::UsFeet: return TextId::UnitUsFeet;
  }
  return TextId::UnitMetres;
}

double MetresPer(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::Metres: return 1.0;
    case LengthUnit::Feet: return 0.3048;  // the international foot, exactly
    case LengthUnit::UsFeet: return 1200.0 / 3937.0;
  }
  return 1.0;
}

std::optional<double> ParseNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits || text.size() > 40) return std::nullopt;
  const auto value = ParseDouble(text);
  if (!value) return std::nullopt;
  return value.Value();
}

int DecimalsOf(std::string_view text) {
  const std::size_t point = text.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::optional<double> ParseAngle(std::string_view text, AngleUnit unit) {
  const auto value = ParseNumber(text);
  if (!value || std::fabs(*value) > 1e7) return std::nullopt;
  switch (unit) {
    case AngleUnit::Degrees: return *value;
    case AngleUnit::Gon: return *value * 0.9;
    case AngleUnit::Mil: return *value * 360.0 / 6400.0;
    case AngleUnit::Dms: break;
  }
  // D.MMSS: the digits after the point are minutes, seconds, then fractions of a second.
  const bool negative = text.starts_with('-');
  const std::size_t start = negative || text.starts_with('+') ? 1 : 0;
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(start, point == std::string_view::npos ? point : point - start);
  std::string fraction(point == std::string_view::npos ? "" : text.substr(point + 1));
  fraction.resize(std::max<std::size_t>(fraction.size(), 4), '0');
  const int minutes = (fraction[0] - '0') * 10 + (fraction[1] - '0');
  const double seconds = std::atof(("0" + fraction.substr(2, 2) + "." + fraction.substr(4)).c_str());
  if (minutes >= 60 || seconds >= 60.0) return std::nullopt;
  const double degrees = std::atof(std::string(whole.empty() ? "0" : whole).c_str());
  const double total = degrees + minutes / 60.0 + seconds / 3600.0;
  return negative ? -total : total;
}

bool ResolvesTenths(std::string_view text, AngleUnit unit) {
  const int decimals = DecimalsOf(text);
  switch (unit) {
    case AngleUnit::Dms: return decimals > 4;
    case AngleUnit::Degrees: return decimals >= 4;  // 0.0001 degrees is 0.36"
    case AngleUnit::Gon: return decimals >= 4;      // 0.0001 gon is 0.324"
    case AngleUnit::Mil: return decimals >= 3;      // 0.001 mil is 0.2"
  }
  return false;
}

std::string AngleText(double degrees, bool tenths) {
  if (!tenths) return FormatDms(degrees);
  const bool negative = degrees < 0;
  const long long total = static_cast<long long>(std::fabs(degrees) * 36000.0 + 0.5);
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld.%02lld%02lld%lld", negative && total != 0 ? "-" : "", total / 36000,
                total % 36000 / 600, total % 600 / 10, total % 10);
  return text;
}

std::string LengthText(double metres) {
  if (!std::isfinite(metres) || std::fabs(metres) >= 1e12) return FormatFixed4(0.0);
  char text[64];
  std::snprintf(text, sizeof text, "%.8f", metres);
  std::string result = text;
  const std::size_t point = result.find('.');
  while (result.size() > point + 5 && result.back() == '0') result.pop_back();
  if (result == "-0.0000") result = "0.0000";
  return result;
}

double Normalize360(double degrees) {
  double folded = std::fmod(degrees, 360.0);
  if (folded < 0) folded += 360.0;
  if (folded >= 360.0) folded -= 360.0;
  return folded;
}

std::array<double, 3> PolarPoint(const std::array<double, 3>& station, double instrumentHeight, double targetHeight,
                                 double azimuth, double zenith, double slope) {
  const double toRadians = std::numbers::pi / 180.0;
  const double horizontal = slope * std::sin(zenith * toRadians);
  return {station[0] + horizontal * std::cos(azimuth * toRadians),
          station[1] + horizontal * std::sin(azimuth * toRadians),
          station[2] + instrumentHeight + slope * std::cos(zenith * toRadians) - targetHeight};
}

void ToFirstFace(double& horizontal, double& zenith) {
  if (zenith <= 180.0) return;
  zenith = 360.0 - zenith;
  horizontal -= 180.0;
}

double AzimuthBetween(const std::array<double, 3>& from, const std::array<double, 3>& to) {
  return Normalize360(std::atan2(to[1] - from[1], to[0] - from[0]) * 180.0 / std::numbers::pi);
}

JobRow NezRow(const std::array<double, 3>& nez) {
  return {"NEZ", LengthText(nez[0]), LengthText(nez[1]), LengthText(nez[2])};
}

namespace {

std::string HeightText(std::optional<double> height) { return height ? LengthText(*height) : std::string(); }

}  // namespace

void JobBuilder::Push(JobRow point, JobRow values) {
  job_.rows.push_back(std::move(point));
  job_.rows.push_back(std::move(values));
}

std::size_t JobBuilder::Station(std::string_view name, std::optional<double> height, std::string_view code,
                                const std::optional<std::array<double, 3>>& nez) {
  ++job_.setups;
  const std::size_t at = job_.rows.size();
  Push({"STA", std::string(name), HeightText(height), std::string(code)},
       nez ? NezRow(*nez) : JobRow{"NEZ", "", "", ""});
  return at;
}

void JobBuilder::SetStationHeight(std::size_t at, double height) {
  if (at < job_.rows.size()) job_.rows[at][2] = LengthText(height);
}

void JobBuilder::SetStationCoordinates(std::size_t at, const std::array<double, 3>& nez) {
  if (at + 1 < job_.rows.size()) job_.rows[at + 1] = NezRow(nez);
}

void JobBuilder::Backsight(std::string_view name, std::optional<double> height, std::string_view code,
                           const std::array<double, 3>& nez) {
  ++job_.coordinates;
  Push({"SS", std::string(name), HeightText(height), std::string(code)}, NezRow(nez));
}

void JobBuilder::Observation(std::string_view name, std::optional<double> height, std::string_view code,
                             double horizontal, double zenith, std::optional<double> slope, bool tenths) {
  ++job_.observations;
  ToFirstFace(horizontal, zenith);
  horizontal = Normalize360(horizontal);
  job_.exact.push_back({job_.rows.size() + 1, horizontal, zenith, slope});
  const std::string ha = AngleText(horizontal, tenths);
  const std::string va = AngleText(zenith, tenths);
  if (slope) {
    Push({"SD", std::string(name), HeightText(height), std::string(code)}, {"HVD", ha, va, LengthText(*slope)});
  } else {
    Push({"SA", std::string(name), HeightText(height), std::string(code)}, {"HV", ha, va, ""});
  }
}

void JobBuilder::Coordinates(std::string_view name, std::optional<double> height, std::string_view code,
                             const std::array<double, 3>& nez) {
  ++job_.coordinates;
  Push({"SC", std::string(name), HeightText(height), std::string(code)}, NezRow(nez));
}

void JobBuilder::CodeForLast(std::string_view code) {
  if (job_.rows.size() >= 2 && job_.rows[job_.rows.size() - 2][3].empty()) {
    job_.rows[job_.rows.size() - 2][3] = code;
  }
}

}  // namespace quorvane::formats

// Leica GSI-8 and GSI-16: each line a block of data words. A word is a
// two-digit word index, four information characters (the last one the unit
// of the value), a sign and the value: 8 characters in GSI-8, 16 in GSI-16,
// whose lines begin with "*". Words are ended by a blank.
//   11 point id, 21 Hz, 22 V (zenith angle), 31 slope and 32 horizontal
//   distance, 33 height difference, 81-83 target E/N/H, 84-86 station E/N/H,
//   87 reflector height, 88 instrument height, 41-49 code block.
// Units: 0 m (mm), 1 ft (1/1000 ft), 6 m (1/10 mm), 7 ft (1/10000 ft),
// 8 m (1/100 mm); 2 gon, 3 decimal degrees (both 1/100000), 4 D.MMSS with
// tenths of a second, 5 mil (1/10000). A value of dashes means none.
// A block is a measurement when it holds any angle or distance word; one
// without them is a point's coordinates (81/82) or else a set-up (84/85/88).
// The recording mask may repeat the set-up's words 84-88 on every
// measurement, so they count for the set-up when no station block gave them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>

#include "formats/format_units.h"

namespace quorvane::formats {
namespace {

struct Word {
  int index = 0;
  char unit = '.';
  bool negative = false;
  std::string_view data;
};

bool IsInfo(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The words of a line, when every one has the shape of its kind (8 or 16 characters of value).
std::optional<std::vector<Word>> WordsOf(std::string_view line, std::size_t* width = nullptr) {
  const bool wide = line.starts_with('*');
  if (wide) line.remove_prefix(1);
  const std::size_t valueSize = wide ? 16 : 8;
  std::vector<Word> words;
  while (!line.empty()) {
    const std::size_t end = std::min(line.find(' '), line.size());
    const std::string_view token = line.substr(0, end);
    line.remove_prefix(end);
    while (line.starts_with(' ')) line.remove_prefix(1);
    if (token.size() != 7 + valueSize) return std::nullopt;
    if (token[0] < '0' || token[0] > '9' || token[1] < '0' || token[1] > '9') return std::nullopt;
    for (int i = 2; i < 6; ++i) {
      if (!IsInfo(token[i])) return std::nullopt;
    }
    if (token[6] != '+' && token[6] != '-') return std::nullopt;
    words.push_back({(token[0] - '0') * 10 + (token[1] - '0'), token[5], token[6] == '-', token.substr(7)});
  }
  if (words.empty()) return std::nullopt;
  if (width) *width = valueSize;
  return words;
}

bool HasValue(std::string_view data) { return data.find('-') == std::string_view::npos; }

// Point ids and codes are right-aligned and padded with zeros.
std::string_view IdText(std::string_view data) {
  while (data.size() > 1 && data.front() == '0') data.remove_prefix(1);
  return data;
}

std::optional<long double> Digits(std::string_view data) {
  // Up to 19 digits the sum is exact in 64-bit integers as in a long double's 64-bit mantissa, and
  // is made without a long double operation per digit.
  constexpr std::size_t kExactDigits = 19;
  std::uint64_t whole = 0;
  long double value = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c < '0' || c > '9') return std::nullopt;
    if (i < kExactDigits) {
      whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    } else {
      if (i == kExactDigits) value = static_cast<long double>(whole);
      value = value * 10 + (c - '0');
    }
  }
  return data.size() > kExactDigits ? value : static_cast<long double>(whole);
}

struct Units {
  std::optional<LengthUnit> length;
  std::optional<AngleUnit> angle;
};

std::optional<double> WordLength(const Word& word, Units& units) {
  const auto digits = Digits(word.data);
  if (!digits) return std::nullopt;
  long double metres = 0;
  LengthUnit unit = LengthUnit::Metres;
  switch (word.unit) {
    case '0':
    case '.': metres = *digits / 1000; break;
    case '6': metres = *digits / 10000; break;
    case '8': metres = *digits / 100000; break;
    case '1': metres = *digits / 1000 * 0.3048L, unit = LengthUnit::Feet; break;
    case '7': metres = *digits / 10000 * 0.3048L, unit = LengthUnit::Feet; break;
    default: return std::nullopt;
  }
  if (!units.length) units.length = unit;
  return static_cast<double>(word.negative ? -metres : metres);
}

std::optional<double> WordAngle(const Word& word, Units& units) {
  const auto digits = Digits(word.data);
  if (!digits) return std::nullopt;
  long double degrees = 0;
  AngleUnit unit = AngleUnit::Dms;
  switch (word.unit) {
    case '2': degrees = *digits / 100000 * 0.9L, unit = AngleUnit::Gon; break;
    case '3': degrees = *digits / 100000, unit = AngleUnit::Degrees; break;
    case '5': degrees = *digits / 10000 * 360 / 6400, unit = AngleUnit::Mil; break;
    case '4': {
      // DDDMMSSs: degrees, minutes, seconds and tenths.
      const long long all = static_cast<long long>(*digits);
      const int tenths = static_cast<int>(all % 10);
      const int seconds = static_cast<int>(all / 10 % 100);
      const int minutes = static_cast<int>(all / 1000 % 100);
      if (seconds >= 60 || minutes >= 60) return std::nullopt;
      degrees = all / 100000 + minutes / 60.0L + (seconds + tenths / 10.0L) / 3600;
      break;
    }
    default: return std::nullopt;
  }
  if (!units.angle) units.angle = unit;
  return static_cast<double>(word.negative ? -degrees : degrees);
}

Detection Detect(std::string_view head) {
  const std::vector<SourceLine> lines = SplitSourceLines(head);
  std::map<std::size_t, std::size_t> byWidth;
  for (const SourceLine& line : lines) {
    std::size_t width = 0;
    if (WordsOf(line.text, &width)) ++byWidth[width];
  }
  if (byWidth.empty()) return {};
  const auto most = std::max_element(byWidth.begin(), byWidth.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return {static_cast<int>(most->second * 100 / lines.size()),
          Failure{TextId::FormatReasonWords,
                  {std::to_string(most->second), std::to_string(lines.size()), std::to_string(most->first)}}};
}

// Coordinates as a block gives them: a height only when its word has a value.
struct Place {
  std::array<double, 3> nez{};
  bool hasHeight = false;

  bool operator==(const Place&) const = default;
  survey::Position Position() const { return {nez[0], nez[1], nez[2], hasHeight}; }
};

class Reader {
 public:
  JobRead Read(std::string_view bytes);

 private:
  std::string_view Text(int index) const;
  std::optional<double> Length(int index);
  std::optional<double> Angle(int index);
  std::optional<Place> Coordinates(int e, int n, int h);
  void Block(const std::vector<Word>& words);
  void Measurement(std::optional<double> instrument, const std::optional<Place>& station);
  std::size_t OpenSetup(std::string_view name, std::optional<double> height, const std::optional<Place>& at);
  void PlaceRecord(std::size_t at, const Place& place);

  InstrumentJob job_;
  JobBuilder rows_{job_};
  Units units_;
  // The set-up the measurements belong to, and what of it a station block
  // stated; a measurement's own set-up words fill in the rest.
  std::optional<std::size_t> setup_;
  std::optional<double> setupHeight_;
  std::optional<Place> setupPlace_;
  bool heightStated_ = false;
  bool placeStated_ = false;
  // The block being read: its words by index, the first of each with a value.
  // Word indices have two digits, so a plain table serves: no allocation a word.
  std::array<const Word*, 100> byIndex_{};
  RecordValues values_{0};
};

std::string_view Reader::Text(int index) const {
  const Word* word = byIndex_[static_cast<std::size_t>(index)];
  return word ? IdText(word->data) : std::string_view();
}

std::optional<double> Reader::Length(int index) {
  const Word* word = byIndex_[static_cast<std::size_t>(index)];
  if (!word) return std::nullopt;
  const auto value = WordLength(*word, units_);
  if (!value) values_.Fail(TextId::FormatExpectedNumber, "WI " + std::to_string(index));
  return value;
}

std::optional<double> Reader::Angle(int index) {
  const Word* word = byIndex_[static_cast<std::size_t>(index)];
  if (!word) return std::nullopt;
  const auto value = WordAngle(*word, units_);
  if (!value) values_.Fail(TextId::FormatExpectedAngle, "WI " + std::to_string(index));
  return value;
}

std::optional<Place> Reader::Coordinates(int e, int n, int h) {
  const auto east = Length(e);
  const auto north = Length(n);
  const auto height = Length(h);
  if (!east || !north) return std::nullopt;
  return Place{{*north, *east, height.value_or(0.0)}, height.has_value()};
}

bool HasWord(const std::vector<Word>& words, std::initializer_list<int> indices) {
  return std::any_of(words.begin(), words.end(), [&](const Word& word) {
    return std::find(indices.begin(), indices.end(), word.index) != indices.end();
  });
}

void Reader::PlaceRecord(std::size_t at, const Place& place) { job_.job.records[at].SetCoordinates(place.Position()); }

std::size_t Reader::OpenSetup(std::string_view name, std::optional<double> height, const std::optional<Place>& at) {
  const std::size_t index = rows_.Station(name, height, "", std::nullopt);
  if (at) PlaceRecord(index, *at);
  setup_ = index;
  setupHeight_ = height;
  setupPlace_ = at;
  return index;
}

// The set-up words of a measurement block. A set-up no station block began,
// or one that says other words than the measurements before, is opened here.
void Reader::Measurement(std::optional<double> instrument, const std::optional<Place>& station) {
  if (!instrument && !station) return;
  const bool otherHeight = instrument && !heightStated_ && setupHeight_ && *setupHeight_ != *instrument;
  const bool otherPlace = station && !placeStated_ && setupPlace_ && *setupPlace_ != *station;
  if (!setup_ || otherHeight || otherPlace) {
    OpenSetup("", instrument ? instrument : setupHeight_, station ? station : setupPlace_);
    heightStated_ = false;
    placeStated_ = false;
    return;
  }
  if (instrument && !setupHeight_) {
    rows_.SetStationHeight(*setup_, *instrument);
    setupHeight_ = instrument;
  }
  if (station && !setupPlace_) {
    PlaceRecord(*setup_, *station);
    setupPlace_ = station;
  }
}

void Reader::Block(const std::vector<Word>& words) {
  const auto hz = Angle(21);
  const auto v = Angle(22);
  const auto slope = Length(31);
  const auto horizontal = Length(32);
  const auto target = Length(87);
  const auto instrument = Length(88);
  const auto station = Coordinates(84, 85, 86);
  const auto point = Coordinates(81, 82, 83);
  if (values_.Failed()) return;
  // Words of dashes still say what the block is: a measurement with a value missing.
  if (HasWord(words, {21, 22, 31, 32, 33})) {
    Measurement(instrument, station);
    if (!hz) return values_.Fail(TextId::FormatExpectedAngle, "WI 21");
    const double zenith = v.value_or(90.0);
    // No instrument measures a distance of nothing: a zero is written when only angles were taken.
    std::optional<double> distance = slope && *slope != 0 ? slope : std::nullopt;
    const double sine = std::sin(zenith * std::numbers::pi / 180.0);
    if (!distance && horizontal && *horizontal != 0 && std::fabs(sine) > 1e-9) distance = *horizontal / sine;
    // The target's coordinates the instrument computed from it are left to the reduction.
    rows_.Observation(Text(11), target, Text(71), *hz, zenith, distance, true);
  } else if (point) {
    const std::size_t at = job_.job.records.size();
    rows_.Coordinates(Text(11), target, Text(71), point->nez);
    PlaceRecord(at, *point);
  } else if (station || instrument) {
    const std::size_t at = OpenSetup(Text(11), instrument, station);
    heightStated_ = instrument.has_value();
    placeStated_ = station.has_value();
    // Word 25 is the Hz0 the instrument set: its readings are azimuths already.
    if (HasWord(words, {25})) rows_.StateOrientation(at);
  } else {
    values_.Fail(TextId::FormatUnknownRecord, std::to_string(words.front().index));
  }
}

JobRead Reader::Read(std::string_view bytes) {
  const std::vector<SourceLine> lines = SplitSourceLines(bytes);
  rows_.Reserve(lines.size());
  for (const SourceLine& line : lines) {
    rows_.AtLine(line.number);
    const auto words = WordsOf(line.text);
    if (!words) {
      job_.skipped.push_back(Failure{TextId::FormatExpectedWord, {}, {}, line.number});
      continue;
    }
    byIndex_.fill(nullptr);
    for (const Word& word : *words) {
      const auto at = static_cast<std::size_t>(word.index);
      if (HasValue(word.data) && !byIndex_[at]) byIndex_[at] = &word;
    }
    values_ = RecordValues(line.number);
    const int first = words->front().index;
    if (first >= 41 && first <= 49) {
      rows_.CodeForLast(Text(41));
      continue;
    }
    const std::size_t firstRecord = job_.job.records.size();
    Block(*words);
    for (std::size_t i = firstRecord; i < job_.job.records.size(); ++i) job_.job.records[i].line = line.number;
    // A block of no kind we read, or whose values cannot be read, is listed; the rest is still sound.
    if (values_.Failed()) job_.skipped.push_back(values_.Failure());
  }
  // Every length word carries its unit; a job without one has no lengths to read.
  job_.lengthStated = units_.length.has_value();
  return Finish(std::move(job_), units_.length.value_or(LengthUnit::Metres), units_.angle.value_or(AngleUnit::Gon));
}

JobRead Read(std::string_view bytes, const ReadOptions&) { return Reader().Read(bytes); }

constexpr std::string_view kExtensions[] = {"gsi"};

}  // namespace

InstrumentFormat GsiFormat() { return {"gsi", "Leica GSI-8/GSI-16", kExtensions, Detect, Read}; }

}  // namespace quorvane::formats

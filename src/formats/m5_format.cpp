// Zeiss/Trimble M5 (Trimble M3, 3300 and 3600, Elta, Zeiss Rec E): one line
// of five blocks per record, split by "|", each value block led by its type:
//   For M5|Adr 00012|PI1 <27 characters of point identification>|T3 value unit|T4 ...|T5 ...| e
// Block 2 is "PIn" (a point) or "TI"/"TO" (text). Value blocks hold a two-
// character type (SD, HD, Hz, V1, Y, X, Z, th, ih, Om...), a value and its
// unit (m, ft; gon or grd, DEG, DMS as D.MMSS, mil).
//   X is north and Y east, as in the geodetic systems these instruments come
//   from; N/E are read alike, and lower-case y/x/n/e/h are coordinates the
//   instrument computed for a shot.
//   The point identification holds an information, a code and a point-number
//   field at the columns the header's blocks 20, 21 and 22 give; without them
//   its last word is the point number and the words before it the code.
//   "S" in the information or code field marks a station. A point line with
//   an "Om" block is the set-up's backsight: its Hz is the circle reading and
//   Om the orientation the instrument set, so their sum is the backsight's
//   azimuth; the instrument records later readings oriented already.
//   th and ih (usually in TI lines) set the target and instrument heights.
// The older layouts carry the same value blocks and are read by the same rules:
//   R5:      For R5|Adr 0008|KR NTR1100|X 21.259 m|Y ...|Z ...|
//            a two-letter kind ("TI"/"TO" text, the others points), then a
//            three-character code and the point number.
//   Rec 500: no separators; an address, then a word (OR.COOR, POLAR, INPUT...)
//            or a point identification (the point number, "S" right after it
//            for a station, and a code), then the blocks as "type value".
//            Values carry no unit: angles are gon, lengths metres.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "formats/format_units.h"

namespace quorvane::formats {
namespace {

struct Block {
  std::string_view type;
  std::string_view value;
  std::string_view unit;
};

struct PointId {
  std::string name;
  std::string code;
  bool station = false;
};

struct M5Line {
  std::string_view kind;      // "PI1" to "PI0", "TI", "TO"...
  bool text = false;          // a text line: header, heights, notes
  std::string_view ident;     // the 27 characters after the kind, blanks kept
  std::optional<PointId> id;  // the older layouts name the point by their own columns
  std::vector<Block> blocks;
  bool unitsImplied = false;  // values without a unit are gon and metres
};

// The "|"-separated parts of a line, blanks kept.
std::vector<std::string_view> Parts(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t at = text.find('|');
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return parts;
}

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }

// A value block: the type in its first two characters, then the value and
// the unit (which may follow the value without a blank).
Block BlockOf(std::string_view part) {
  Block block;
  block.type = TrimBlanks(part.substr(0, 2));
  const std::string_view rest = part.size() > 2 ? TrimBlanks(part.substr(2)) : std::string_view();
  std::size_t end = 0;
  while (end < rest.size() && IsNumberChar(rest[end])) ++end;
  block.value = rest.substr(0, end);
  block.unit = TrimBlanks(rest.substr(end));
  return block;
}

std::string_view Slice(std::string_view text, std::size_t column, std::size_t width) {
  if (column == 0 || column > text.size()) return {};
  return TrimBlanks(text.substr(column - 1, width));
}

// Columns (1-based) of the information, code and point-number fields in the
// point identification, as the header gives them.
struct Layout {
  std::optional<std::size_t> info, code, point;
};

PointId IdentOf(std::string_view ident, const Layout& layout) {
  PointId id;
  if (layout.point) {
    id.name = Slice(ident, *layout.point, 12);
    const std::string_view code = layout.code ? Slice(ident, *layout.code, 5) : std::string_view();
    const std::string_view info = layout.info ? Slice(ident, *layout.info, 7) : std::string_view();
    id.station = code == "S" || info == "S";
    id.code = code != "S" && !code.empty() ? code : info != "S" ? info : std::string_view();
    return id;
  }
  std::vector<std::string_view> words;
  for (std::string_view word : SplitFields(TrimBlanks(ident), ' ')) {
    if (!word.empty()) words.push_back(word);
  }
  if (words.empty()) return id;
  id.name = words.back();
  words.pop_back();
  for (std::string_view word : words) {
    if (word == "S") {
      id.station = true;
    } else {
      if (!id.code.empty()) id.code += ' ';
      id.code += word;
    }
  }
  return id;
}

// "For M5" and "For R5" lines: the layouts with separators.
std::optional<M5Line> ParsePiped(std::string_view text) {
  const bool r5 = text.starts_with("For R5");
  if (!r5 && !text.starts_with("For M5")) return std::nullopt;
  const std::vector<std::string_view> parts = Parts(text);
  if (parts.size() < 3 || !TrimBlanks(parts[1]).starts_with("Adr")) return std::nullopt;
  M5Line line;
  const std::string_view info = parts[2];
  line.kind = TrimBlanks(info.substr(0, r5 ? 2 : 3));
  if (line.kind.empty()) return std::nullopt;
  if (r5) {
    line.text = line.kind == "TI" || line.kind == "TO";
    const std::string_view rest = info.size() > 3 ? info.substr(3) : std::string_view();
    PointId id;
    id.name = TrimBlanks(rest.substr(std::min<std::size_t>(3, rest.size())));
    const std::string_view code = Slice(rest, 1, 3);
    id.station = code == "S";
    if (!id.station) id.code = code;
    line.id = std::move(id);
  } else {
    line.text = !line.kind.starts_with("PI");
    line.ident = info.size() > 4 ? info.substr(4) : std::string_view();
  }
  for (std::size_t i = 3; i < parts.size() && i < 6; ++i) {
    Block block = BlockOf(parts[i]);
    if (!block.type.empty()) line.blocks.push_back(block);
  }
  return line;
}

bool IsBlockType(std::string_view word) {
  static constexpr std::string_view kTypes[] = {"SD", "HD", "Hz", "Om", "th", "ih", "X", "Y",  "Z",  "N",
                                                "E",  "x",  "y",  "z",  "n",  "e",  "h", "dx", "dy", "dz"};
  if (word.size() == 2 && word[0] == 'V' && word[1] >= '0' && word[1] <= '9') return true;
  return std::find(std::begin(kTypes), std::end(kTypes), word) != std::end(kTypes);
}

bool IsUnit(std::string_view word) {
  static constexpr std::string_view kUnits[] = {"m", "ft", "gon", "grd", "grad", "DEG", "deg", "DMS", "dms", "mil"};
  return std::find(std::begin(kUnits), std::end(kUnits), word) != std::end(kUnits);
}

bool IsNumberWord(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), IsNumberChar);
}

bool IsDigits(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A word of a line and where it starts.
struct Word {
  std::size_t at;
  std::string_view text;
};

std::vector<Word> Words(std::string_view text) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back({start, text.substr(start, i - start)});
  }
  return words;
}

// A Rec 500 point identification: its number (digits, "S" right after them
// for a station) is the point's name, and the other words are its code, which
// may be digits too: the number is the first word of digits. A block type
// among the words is a block whose value could not be read, so no point.
std::optional<PointId> Rec500Ident(std::span<const Word> words) {
  if (std::any_of(words.begin(), words.end(), [](const Word& word) { return IsBlockType(word.text); })) {
    return std::nullopt;
  }
  const auto number = std::find_if(words.begin(), words.end(), [](const Word& word) {
    std::string_view text = word.text;
    if (text.size() > 1 && text.back() == 'S') text.remove_suffix(1);
    return IsDigits(text);
  });
  if (number == words.end()) return std::nullopt;
  PointId id;
  id.name = number->text;
  if (id.name.back() == 'S') {
    id.name.pop_back();
    id.station = true;
  }
  for (auto word = words.begin(); word != words.end(); ++word) {
    if (word == number) continue;
    if (word->text == "S") {
      id.station = true;
    } else {
      if (!id.code.empty()) id.code += ' ';
      id.code += word->text;
    }
  }
  return id;
}

// Rec 500 lines: "0003  1S  CTRL  X  1000.000 Y  2000.000", "0007 POLAR", "END".
std::optional<M5Line> ParseFixed(std::string_view text) {
  M5Line line;
  line.text = true;
  line.unitsImplied = true;
  if (text == "END") {
    line.kind = text;
    return line;
  }
  const std::vector<Word> words = Words(text);
  if (words.size() < 2 || words[0].text.size() > 6 || !IsDigits(words[0].text)) return std::nullopt;
  std::size_t first = 1;
  while (first < words.size() &&
         !(IsBlockType(words[first].text) && first + 1 < words.size() && IsNumberWord(words[first + 1].text))) {
    ++first;
  }
  for (std::size_t i = first; i < words.size();) {
    if (!IsBlockType(words[i].text) || i + 1 >= words.size() || !IsNumberWord(words[i + 1].text)) return std::nullopt;
    std::size_t last = i + 1;
    if (last + 1 < words.size() && IsUnit(words[last + 1].text)) ++last;
    const std::size_t end = words[last].at + words[last].text.size();
    line.blocks.push_back(BlockOf(text.substr(words[i].at, end - words[i].at)));
    i = last + 1;
  }
  // The words before the blocks: a point identification, or a keyword.
  const std::size_t heads = first - 1;
  if (heads > 0) {
    // A point's line carries its values (a station's may not); words and a number alone are a note.
    auto id = Rec500Ident(std::span<const Word>(words).subspan(1, heads));
    if (id && (id->station || !line.blocks.empty())) {
      line.text = false;
      line.kind = words[1].text;
      line.id = std::move(id);
      return line;
    }
    line.kind = words[1].text;
    const bool keyword = heads == 1 && std::all_of(line.kind.begin(), line.kind.end(), [](char c) {
                           return (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
                         });
    if (!keyword) return std::nullopt;
    return line;
  }
  // No identification: a line of values alone (the orientation after a station).
  if (line.blocks.empty()) return std::nullopt;
  return line;
}

std::optional<M5Line> ParseLine(std::string_view text) {
  if (auto line = ParsePiped(text)) return line;
  return ParseFixed(text);
}

bool MatchesM5(std::string_view line) { return line.starts_with("For M5") && ParsePiped(line).has_value(); }
bool MatchesR5(std::string_view line) { return line.starts_with("For R5") && ParsePiped(line).has_value(); }
bool MatchesFixed(std::string_view line) { return ParseFixed(line).has_value(); }

bool Anchor(std::string_view line) {
  const auto parsed = ParsePiped(line);
  return parsed && parsed->kind == "TI" && TrimBlanks(parsed->ident).starts_with("START");
}

// Each layout is tested on its own, so the reason names what was found.
Detection Detect(std::string_view head) {
  const Detection found[] = {
      DetectByLines(head, MatchesM5, "For M5, Adr, PI, TI", Anchor),
      DetectByLines(head, MatchesR5, "For R5, Adr"),
      DetectByLines(head, MatchesFixed, "address, point number, X, Y, Z, SD, Hz, V1, Om, th, ih"),
  };
  return *std::max_element(std::begin(found), std::end(found),
                           [](const Detection& a, const Detection& b) { return a.confidence < b.confidence; });
}

// A block's unit; a layout whose values carry none records gon and metres.
std::optional<AngleUnit> AngleUnitOf(const Block& block, bool implied) {
  const std::string_view unit = block.unit;
  if (implied && unit.empty()) return AngleUnit::Gon;
  if (unit == "gon" || unit == "grd" || unit == "grad") return AngleUnit::Gon;
  if (unit == "DEG" || unit == "deg") return AngleUnit::Degrees;
  if (unit == "DMS" || unit == "dms") return AngleUnit::Dms;
  if (unit == "mil") return AngleUnit::Mil;
  return std::nullopt;
}

std::optional<LengthUnit> LengthUnitOf(const Block& block, bool implied) {
  const std::string_view unit = block.unit;
  if (implied && unit.empty()) return LengthUnit::Metres;
  if (unit == "m") return LengthUnit::Metres;
  if (unit == "ft") return LengthUnit::Feet;
  return std::nullopt;
}

constexpr double kToRadians = std::numbers::pi / 180.0;

class Reader {
 public:
  JobRead Read(std::string_view bytes);

 private:
  const Block* Find(std::initializer_list<std::string_view> types) const;
  std::optional<double> Length(std::initializer_list<std::string_view> types);
  std::optional<double> Angle(std::initializer_list<std::string_view> types);
  std::optional<std::size_t> Column(std::string_view type);
  void Heights();
  void Text();
  void Point(int number);
  void Station(const PointId& id, const std::optional<double>& north, const std::optional<double>& east,
               const std::optional<double>& height);
  void Backsight(const std::string& name);

  InstrumentJob job_;
  JobBuilder rows_{job_};
  std::optional<LengthUnit> firstLength_;
  std::optional<AngleUnit> firstAngle_;
  Layout layout_;
  PointsByName known_;
  std::optional<std::array<double, 3>> station_;
  std::size_t stationRow_ = 0;
  std::optional<double> instrumentHeight_;
  std::optional<double> targetHeight_;
  // The line being read.
  const M5Line* line_ = nullptr;
  RecordValues values_{0};
};

const Block* Reader::Find(std::initializer_list<std::string_view> types) const {
  for (const Block& block : line_->blocks) {
    if (std::find(types.begin(), types.end(), block.type) != types.end()) return &block;
  }
  return nullptr;
}

std::optional<double> Reader::Length(std::initializer_list<std::string_view> types) {
  const Block* block = Find(types);
  if (!block) return std::nullopt;
  const auto value = ParseNumber(block->value);
  const auto unit = LengthUnitOf(*block, line_->unitsImplied);
  if (!value || !unit) {
    values_.Fail(TextId::FormatExpectedNumber, std::string(block->type));
    return std::nullopt;
  }
  if (!firstLength_) firstLength_ = unit;
  return *value * MetresPer(*unit);
}

std::optional<double> Reader::Angle(std::initializer_list<std::string_view> types) {
  const Block* block = Find(types);
  if (!block) return std::nullopt;
  const auto unit = AngleUnitOf(*block, line_->unitsImplied);
  const auto value = unit ? ParseAngle(block->value, *unit) : std::nullopt;
  if (!value) {
    values_.Fail(TextId::FormatExpectedAngle, std::string(block->type));
    return std::nullopt;
  }
  if (!firstAngle_) firstAngle_ = unit;
  return value;
}

std::optional<std::size_t> Reader::Column(std::string_view type) {
  const Block* block = Find({type});
  if (!block) return std::nullopt;
  const auto value = ParseNumber(block->value);
  if (!value || *value < 1 || *value > 27 || *value != std::floor(*value)) {
    values_.Fail(TextId::FormatExpectedNumber, std::string(type));
    return std::nullopt;
  }
  return static_cast<std::size_t>(*value);
}

// th and ih hold from the line they are in, text line or point line.
void Reader::Heights() {
  if (const auto th = Length({"th"})) targetHeight_ = th;
  if (const auto ih = Length({"ih"})) {
    instrumentHeight_ = ih;
    if (job_.setups > 0) rows_.SetStationHeight(stationRow_, *ih);
  }
}

// Text lines: the header's layout of the point identification; notes are not data.
void Reader::Text() {
  if (const auto info = Column("20")) layout_.info = info;
  if (const auto code = Column("21")) layout_.code = code;
  if (const auto point = Column("22")) layout_.point = point;
}

void Reader::Station(const PointId& id, const std::optional<double>& north, const std::optional<double>& east,
                     const std::optional<double>& height) {
  std::optional<std::array<double, 3>> nez;
  if (north && east) {
    nez = std::array{*north, *east, height.value_or(0.0)};
  } else if ((nez = known_.Find(id.name))) {
    if (height) (*nez)[2] = *height;
  }
  if (nez) known_.Set(id.name, *nez);
  station_ = nez;
  stationRow_ = rows_.Station(id.name, instrumentHeight_, id.code, nez);
}

void Reader::Backsight(const std::string& name) {
  if (const auto nez = known_.Find(name)) rows_.Backsight(name, std::nullopt, "", *nez);
}

void Reader::Point(int number) {
  const PointId id = line_->id ? *line_->id : IdentOf(line_->ident, layout_);
  const auto north = Length({"X", "N", "x", "n"});
  const auto east = Length({"Y", "E", "y", "e"});
  const bool plan = north && east;
  // "h" is a height beside coordinates, a height difference beside a distance.
  const auto height = plan ? Length({"Z", "h"}) : Length({"Z"});
  const auto hz = Angle({"Hz"});
  const auto om = Angle({"Om"});
  const Block* vertical = nullptr;
  for (const Block& block : line_->blocks) {
    if (block.type.size() == 2 && block.type[0] == 'V' && block.type[1] >= '0' && block.type[1] <= '9') {
      vertical = &block;
    }
  }
  const auto zenith = vertical && vertical->type == "V1" ? Angle({"V1"}) : std::nullopt;
  const auto slope = Length({"SD"});
  const auto level = Length({"HD"});
  if (values_.Failed()) return;

  if (id.station) {
    Station(id, north, east, height);
    return;
  }
  // Om is the orientation the instrument set on the backsight.
  if (om && job_.setups > 0) rows_.StateOrientation(stationRow_);
  if (om && !hz) {
    Backsight(id.name);
    return;
  }
  if (hz && vertical && vertical->type != "V1") {
    // Vertical angles of the other systems are not read, rather than misread.
    job_.skipped.push_back(UnknownRecord(number, vertical->type));
    return;
  }
  if (hz) {
    double direction = *hz;
    if (om) {
      direction += *om;
      Backsight(id.name);
    }
    double z = zenith.value_or(90.0);
    std::optional<double> distance = slope;
    if (!distance && level) {
      const double sine = std::sin(z * kToRadians);
      if (zenith && std::fabs(sine) > 1e-9) {
        distance = *level / sine;
      } else if (!zenith && height && station_) {
        // The height the instrument computed gives the zenith angle it measured.
        const double rise = *height - (*station_)[2] - instrumentHeight_.value_or(0.0) + targetHeight_.value_or(0.0);
        z = std::atan2(*level, rise) / kToRadians;
        distance = std::hypot(*level, rise);
      } else {
        distance = level;
      }
    }
    const Block* hzBlock = Find({"Hz"});
    rows_.Observation(id.name, targetHeight_, id.code, direction, z, distance,
                      ResolvesTenths(hzBlock->value, *AngleUnitOf(*hzBlock, line_->unitsImplied)));
    if (om) rows_.BacksightForLast();
    ToFirstFace(direction, z);
    if (station_ && distance) {
      known_.Set(id.name, PolarPoint(*station_, instrumentHeight_.value_or(0.0), targetHeight_.value_or(0.0), direction,
                                     z, *distance));
    }
    return;
  }
  if (plan) {
    const std::array<double, 3> nez = {*north, *east, height.value_or(0.0)};
    known_.Set(id.name, nez);
    rows_.Coordinates(id.name, std::nullopt, id.code, nez);
    return;
  }
  if (Find({"th"}) || Find({"ih"})) return;
  // Stake-out differences, base lines and the like hold no point of the job.
  const std::string_view first = line_->blocks.empty() ? line_->kind : line_->blocks.front().type;
  job_.skipped.push_back(UnknownRecord(number, first));
}

JobRead Reader::Read(std::string_view bytes) {
  const std::vector<SourceLine> lines = SplitSourceLines(bytes);
  rows_.Reserve(lines.size());
  for (const SourceLine& source : lines) {
    rows_.AtLine(source.number);
    const auto parsed = ParseLine(source.text);
    if (!parsed) {
      job_.skipped.push_back(UnknownRecord(source.number, TrimBlanks(source.text.substr(0, 8))));
      continue;
    }
    line_ = &*parsed;
    values_ = RecordValues(source.number);
    Heights();
    if (parsed->text) {
      Text();
    } else {
      Point(source.number);
    }
    line_ = nullptr;
    // A record that cannot be read is listed like one of an unknown kind; the rest of the file is still sound.
    if (values_.Failed()) job_.skipped.push_back(values_.Failure());
  }
  // Every length block carries its unit (Rec 500's are metres by the layout); a job without one has no lengths.
  job_.lengthStated = firstLength_.has_value();
  return Finish(std::move(job_), firstLength_.value_or(LengthUnit::Metres), firstAngle_.value_or(AngleUnit::Gon));
}

JobRead Read(std::string_view bytes, const ReadOptions&) { return Reader().Read(bytes); }

constexpr std::string_view kExtensions[] = {"m5"};

}  // namespace

InstrumentFormat M5Format() { return {"m5", "Zeiss/Trimble M5", kExtensions, Detect, Read}; }

}  // namespace quorvane::formats

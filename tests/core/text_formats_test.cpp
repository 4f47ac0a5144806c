#include "model/text_formats.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {
namespace {

double Dms(int d, int m, double s) { return d + m / 60.0 + s / 3600.0; }

TEST(FormatDms, RoundsAtTheChosenDecimalAndCarries) {
  const struct {
    double degrees;
    int decimals;
    const char* expected;
  } cases[] = {
      {0.0, 0, "0.0000"},
      {123.758333333, 0, "123.4530"},
      {123.758472222, 1, "123.45305"},
      {Dms(12, 20, 44.4), 0, "12.2044"},
      {Dms(12, 20, 44.4), 1, "12.20444"},
      {Dms(0, 59, 59.6), 0, "1.0000"},
      {-0.5, 0, "-0.3000"},
      {-0.5, 1, "-0.30000"},
      {-0.00001, 0, "0.0000"},    // no sign before a text of zeros
      {359.9999, 0, "360.0000"},  // 1295999.64 s rounds up, no wrap at 360
      {359.99999, 1, "360.00000"},
      {59.99995, 0, "60.0000"},         // carries into minutes and degrees
      {1.0 / 3600 * 0.5, 0, "0.0001"},  // half a second rounds away from zero
      {-1.0 / 3600 * 0.5, 0, "-0.0001"},
      {725.0, 0, "725.0000"},
      {0.0, 2, "0.000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDms(c.degrees, c.decimals), c.expected) << c.degrees;
}

TEST(FormatAngleSeconds, SplitsWholeSeconds) {
  const std::pair<double, const char*> cases[] = {
      {445530, "123.4530"},  {5, "0.0005"},  {-3723, "-1.0203"}, {0, "0.0000"},
      {1296000, "360.0000"}, {59, "0.0059"}, {3599, "0.5959"},   {2147483647.0, "596523.1407"},
  };
  for (const auto& [seconds, expected] : cases) EXPECT_EQ(FormatAngleSeconds(seconds), expected) << seconds;
}

TEST(FormatFixed4, MatchesPrintfWithPointSeparator) {
  const std::pair<double, const char*> cases[] = {
      {static_cast<double>(1.6f), "1.6000"},
      {1234567.89, "1234567.8900"},
      {-12.5, "-12.5000"},
      {0.0, "0.0000"},
      {0.00005, "0.0001"},  // nearest of the binary value, as printf
      {1.00005, "1.0001"},  // stored just above the half
      {2.00005, "2.0000"},  // stored just below the half
      {-0.00001, "-0.0000"},
      {99999999.99995, "100000000.0000"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(FormatFixed4(value), expected) << value;
}

// The fixed-point texts are printf's to the byte: over random coordinates, heights and distances,
// over values a hair either side of a rounding half, and over sizes where the quick way stops.
TEST(FormatFixed, MatchesPrintfEverywhere) {
  std::mt19937_64 random(20261217);
  std::vector<double> values = {-0.0, 0.0, 0.5e-4, 0.5e-3, 1e12, -1e12, 1.0995e8, 1.0995e9, 0x1p40 / 1e4, 0x1p40 / 1e3};
  std::uniform_real_distribution<double> coordinate(-1e7, 1e7);
  for (int i = 0; i < 200000; ++i) values.push_back(coordinate(random));
  std::uniform_int_distribution<std::int64_t> units(-100000000000, 100000000000);
  for (int i = 0; i < 200000; ++i) {
    // k + 0.5 units of the last place, and its neighbours.
    const double half = (static_cast<double>(units(random)) + 0.5) / 1e4;
    values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300),
                                 (static_cast<double>(units(random)) + 0.5) / 1e3});
  }
  // Heights are stored as floats: every finite one, small and huge.
  for (int i = 0; i < 100000; ++i) {
    const float height = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(height)) values.push_back(height);
  }
  for (const double value : values) {
    char expected[512];
    std::snprintf(expected, sizeof expected, "%.4f", value);
    ASSERT_EQ(FormatFixed4(value), expected) << std::hexfloat << value;
    std::snprintf(expected, sizeof expected, "%.3f", value);
    // Three decimals are lengths: a text of zeros loses printf's sign.
    const std::string_view printed = std::string_view(expected) == "-0.000" ? "0.000" : expected;
    ASSERT_EQ(FormatFixed3(value), printed) << std::hexfloat << value;
  }
}

// A length of less than half a millimetre either way is 0.000 in a message or a dialog, never -0.000.
TEST(FormatFixed3, ALengthThatRoundsToNothingHasNoSign) {
  const std::pair<double, const char*> cases[] = {
      {-0.0, "0.000"},     {-0.0004, "0.000"},    {-0.0005, "-0.001"}, {0.0004, "0.000"},
      {-0.0049, "-0.005"}, {-12.0004, "-12.000"}, {-1e-300, "0.000"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(FormatFixed3(value), expected) << value;
}

TEST(FieldTexts, StopAtNulAndNeverPassTheField) {
  using namespace std::string_literals;
  EXPECT_EQ(PointNameText(std::string(9, '\0')), "NONAME");
  EXPECT_EQ(CodeText(std::string(10, '\0')), "");
  EXPECT_EQ(PointNameText("P1\0XYZ\0\0\0"s), "P1");
  EXPECT_EQ(PointNameText("ABCDEFGHI"), "ABCDEFGHI");  // 9 bytes, no NUL
  EXPECT_EQ(CodeText("WALL\0\0\0\0\0\0"s), "WALL");
  // GBK "测点" is 4 bytes; a full field cut inside a character drops the half.
  EXPECT_EQ(PointNameText("ABCDEFGH\xB2"), "ABCDEFGH");
  EXPECT_EQ(PointNameText("ABCDEFG\xB2\xE2"), "ABCDEFG\xB2\xE2");
  EXPECT_EQ(PointNameText("\xB2"), "NONAME");
}

TEST(ConvertAngleText, TurnsWholeSecondsIntoAngleText) {
  const std::pair<const char*, const char*> cases[] = {
      {"445530", "123.4530"}, {"5", "0.0005"},      {"1296000", "360.0000"}, {"0", "0.0000"},
      {"+60", "0.0100"},      {"-3723", "-1.0203"}, {"0000090", "0.0130"},
  };
  for (const auto& [text, expected] : cases) {
    auto result = ConvertAngleText(text);
    ASSERT_TRUE(result.Ok()) << text;
    EXPECT_EQ(result.Value(), expected) << text;
  }
}

TEST(ConvertAngleText, RejectsWhatIsNotAnInteger) {
  for (const char* text : {"", "12.5", "abc", "12a", " 12", "-", "+", "+-1", "++1", "2147483648", "99999999999"}) {
    auto result = ConvertAngleText(text);
    ASSERT_FALSE(result.Ok()) << text;
    EXPECT_EQ(result.Error().Message(Lang::English), std::string("'") + text + "' is not a valid integer value");
  }
}

// A field repeated by a message: whole up to 32 bytes, else its first 32 bytes and "…", never
// ending on half a GBK character; the conversions echo the field so.
TEST(EchoedText, LongFieldsAreCutToAShortPrefix) {
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::string gbk = "\xB2\xE2";  // one double-byte character
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {std::string(32, 'x'), std::string(32, 'x')},
      {std::string(33, 'x'), std::string(32, 'x') + ellipsis},
      {std::string(31, 'x') + gbk, std::string(31, 'x') + ellipsis},
      {std::string(30, 'x') + gbk + "y", std::string(30, 'x') + gbk + ellipsis},
  };
  for (const auto& [field, echoed] : cases) EXPECT_EQ(EchoedText(field), echoed) << field;

  const std::string huge(1 << 20, '9');
  EXPECT_EQ(ParseInt32(huge + "x").Error().Arg(), std::string(32, '9') + ellipsis);
  EXPECT_EQ(ParseDouble(huge + "x").Error().Arg(), std::string(32, '9') + ellipsis);
}

}  // namespace
}  // namespace quorvane

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/result.h"

namespace quorvane {

// Angles in the table are D.MMSS text: 123.4530 is 123° 45' 30".

// Decimal degrees to angle text, rounded to the nearest whole second
// (halves away from zero); minutes and seconds carry, nothing wraps at 360.
std::string FormatDms(double degrees);

// Whole arc-seconds, as the instrument stores them, to angle text.
std::string FormatAngleSeconds(double seconds);

// "%.4f" with a point as separator whatever the locale.
std::string FormatFixed4(double value);

// "%.3f" with a point as separator whatever the locale.
std::string FormatFixed3(double value);

// A field as an error message repeats it: its first 32 bytes (never half a
// character) followed by "…" when it is longer, so a line of megabytes read
// by mistake does not come back as a message of megabytes.
std::string EchoedText(std::string_view field);

// A decimal number with a point as separator: optional sign, digits with an
// optional fraction, an optional exponent, blanks around it allowed. Anything
// else (an empty text, "inf", a comma, out of range) gives the floating-point
// conversion error.
Result<double> ParseDouble(std::string_view text);

// A NUL-terminated field of the record file: the bytes before the first NUL,
// never past the field. An empty name reads "NONAME", an empty code "".
std::string PointNameText(std::string_view field);
std::string CodeText(std::string_view field);

// A whole-seconds text from the instrument to angle text, without rounding.
// A text that is not a decimal integer gives the integer-conversion error.
Result<std::string> ConvertAngleText(std::string_view secondsText);

// Strict decimal integer: optional sign, digits, 32-bit range.
Result<std::int32_t> ParseInt32(std::string_view text);

}  // namespace quorvane

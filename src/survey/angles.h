#pragma once

#include <string>
#include <string_view>

#include "model/result.h"

namespace quorvane::survey {

// D.MMSS text read by its digits, never through a float: the two digits after
// the point are minutes, the next two seconds, any further digits a fraction
// of a second ("12.3" is 12° 30', "6.0500" is 6° 05' 00"). An optional sign,
// blanks around the text allowed. Minutes or seconds of 60 or more give
// SurveyAngleOver60, anything else that is not such a text SurveyBadAngle;
// the failure's argument is the text.
Result<double> ParseDms(std::string_view text);

// Decimal degrees as D.MMSS text with `decimals` digits of a second after the
// seconds, rounded (halves away from zero); minutes and seconds carry, the
// sign comes before the absolute value, nothing wraps at 360.
std::string FormatDms(double degrees, int decimals);

// An azimuth in [0, 360) as FormatDms gives it, except that a value that
// rounds up to a full circle reads 0.
std::string FormatAzimuth(double degrees, int decimals);

// The angle brought into [0, 360).
double NormalizeDegrees(double degrees);

}  // namespace quorvane::survey

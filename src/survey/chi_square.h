#pragma once

namespace quorvane::survey {

// The p-quantile of the chi-square distribution with `dof` degrees of
// freedom, by inverting the regularised incomplete gamma function (series
// and continued fraction, Newton steps inside a bisection bracket): a
// relative accuracy of about 1e-12, far below the tables' printed digits.
double ChiSquareQuantile(double p, double dof);

}  // namespace quorvane::survey

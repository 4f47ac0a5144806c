#include "survey/chi_square.h"

#include <algorithm>
#include <cmath>

namespace quorvane::survey {
namespace {

// The regularised lower incomplete gamma function P(a, x).
double RegularisedGamma(double a, double x) {
  if (x <= 0) return 0;
  const double logPrefix = a * std::log(x) - x - std::lgamma(a);
  if (x < a + 1) {
    double term = 1 / a;
    double sum = term;
    for (int n = 1; n < 1000; ++n) {
      term *= x / (a + n);
      sum += term;
      if (std::abs(term) < std::abs(sum) * 1e-16) break;
    }
    return sum * std::exp(logPrefix);
  }
  // The continued fraction of Q(a, x) by Lentz's method.
  constexpr double tiny = 1e-300;
  double b = x + 1 - a;
  double c = 1 / tiny;
  double d = 1 / b;
  double h = d;
  for (int i = 1; i < 1000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::abs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::abs(c) < tiny) c = tiny;
    d = 1 / d;
    const double delta = d * c;
    h *= delta;
    if (std::abs(delta - 1) < 1e-16) break;
  }
  return 1 - std::exp(logPrefix) * h;
}

}  // namespace

double ChiSquareQuantile(double p, double dof) {
  if (!(p > 0 && p < 1 && dof > 0)) return std::nan("");
  const double a = dof / 2;
  // Wilson-Hilferty as the start, then Newton's steps on P(a, x) = p kept inside a bracket.
  const double z = [&] {
    // The normal quantile to about 4.5e-4 (Abramowitz and Stegun 26.2.23): only a start.
    const double t = std::sqrt(-2 * std::log(p < 0.5 ? p : 1 - p));
    const double approx =
        t - (2.515517 + 0.802853 * t + 0.010328 * t * t) / (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    return p < 0.5 ? -approx : approx;
  }();
  const double k = 2 / (9 * dof);
  double x = std::max(dof * std::pow(1 - k + z * std::sqrt(k), 3), 1e-8) / 2;
  double low = 0;
  double high = std::max(2 * x, a + 40 * std::sqrt(a) + 40);
  while (RegularisedGamma(a, high) < p) high *= 2;
  for (int i = 0; i < 200; ++i) {
    const double f = RegularisedGamma(a, x) - p;
    if (f < 0) {
      low = x;
    } else {
      high = x;
    }
    const double density = std::exp((a - 1) * std::log(x) - x - std::lgamma(a));
    double next = density > 0 ? x - f / density : (low + high) / 2;
    if (!(next > low && next < high)) next = (low + high) / 2;
    if (std::abs(next - x) <= 1e-14 * x || high - low <= 1e-15 * high) {
      x = next;
      break;
    }
    x = next;
  }
  return 2 * x;
}

}  // namespace quorvane::survey

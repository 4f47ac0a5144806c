#include "survey/adjustment.h"

#include <Eigen/Sparse>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "model/text_formats.h"
#include "survey/adjustment_network.h"
#include "survey/angles.h"
#include "survey/chi_square.h"
#include "survey/json_writer.h"

namespace quorvane::survey {

namespace {

using network::Locate;
using network::Network;
using network::Orient;
using network::PlanObservation;
using network::Point;

constexpr double kRadians = std::numbers::pi / 180;
constexpr double kSecondsPerRadian = 180 * 3600 / std::numbers::pi;

using SparseMatrix = Eigen::SparseMatrix<double>;
using Solver = Eigen::SimplicialLDLT<SparseMatrix>;

double Wrap(double radians) { return std::remainder(radians, 2 * std::numbers::pi); }

// The entries of the inverse of a factorised matrix on the pattern of its
// factor, by Takahashi's recurrence from the last column back. Every pair of
// unknowns one observation links lies on that pattern, so this gives each
// point's covariance and each observation's redundancy without the whole
// inverse. The solver must outlive it.
class SparseInverse {
 public:
  explicit SparseInverse(const Solver& ldlt) : factor_(ldlt.matrixL().nestedExpression()) {
    const int n = static_cast<int>(factor_.cols());
    const auto& indices = ldlt.permutationP().indices();
    position_.assign(indices.data(), indices.data() + indices.size());
    if (position_.empty()) {
      position_.resize(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) position_[static_cast<std::size_t>(i)] = i;
    }
    const int* outer = factor_.outerIndexPtr();
    const int* inner = factor_.innerIndexPtr();
    const double* l = factor_.valuePtr();
    values_.assign(static_cast<std::size_t>(outer[n]), 0.0);
    diagonal_.assign(static_cast<std::size_t>(n), 0.0);
    const auto& d = ldlt.vectorD();
    std::vector<double> sums;
    for (int j = n - 1; j >= 0; --j) {
      const int begin = outer[j];
      const int end = outer[j + 1];
      // Z(i, j) = -sum over k of Z(i, k) L(k, j), for i and k among the rows of column j. Those rows
      // are a clique of the factor: each Z(i, k) with i > k lies in column k, found by walking it
      // beside the remaining rows, and serves both (i, k) and (k, i).
      sums.assign(static_cast<std::size_t>(end - begin), 0.0);
      for (int b = begin; b < end; ++b) {
        const int k = inner[b];
        const double lk = l[b];
        double& sumK = sums[static_cast<std::size_t>(b - begin)];
        sumK += diagonal_[static_cast<std::size_t>(k)] * lk;
        int p = outer[k];
        const int last = outer[k + 1];
        for (int a = b + 1; a < end; ++a) {
          const int i = inner[a];
          while (p < last && inner[p] < i) ++p;
          if (p == last) break;
          if (inner[p] != i) continue;
          const double z = values_[static_cast<std::size_t>(p)];
          sums[static_cast<std::size_t>(a - begin)] += z * lk;
          sumK += z * l[a];
        }
      }
      double diagonal = 1 / d(j);
      for (int a = begin; a < end; ++a) {
        values_[static_cast<std::size_t>(a)] = -sums[static_cast<std::size_t>(a - begin)];
        diagonal += l[a] * sums[static_cast<std::size_t>(a - begin)];
      }
      diagonal_[static_cast<std::size_t>(j)] = diagonal;
    }
  }

  // The entry (i, j) of the inverse, unknowns numbered as in the matrix given to the solver.
  double At(int i, int j) const {
    const int pi = position_[static_cast<std::size_t>(i)];
    const int pj = position_[static_cast<std::size_t>(j)];
    return pi == pj ? diagonal_[static_cast<std::size_t>(pi)] : Lookup(std::max(pi, pj), std::min(pi, pj));
  }

 private:
  double Lookup(int row, int column) const {
    const int* inner = factor_.innerIndexPtr();
    const int* first = inner + factor_.outerIndexPtr()[column];
    const int* last = inner + factor_.outerIndexPtr()[column + 1];
    const int* at = std::lower_bound(first, last, row);
    return at != last && *at == row ? values_[static_cast<std::size_t>(at - inner)] : 0.0;
  }

  const SparseMatrix& factor_;
  std::vector<int> position_;
  std::vector<double> values_;
  std::vector<double> diagonal_;
};

// The unknown the factorisation could not determine, if any: a pivot that
// vanished against the normal equation's own diagonal (or stopped it).
std::optional<int> DeficientColumn(const Solver& ldlt, const SparseMatrix& normal) {
  const auto& d = ldlt.vectorD();
  const auto& indices = ldlt.permutationPinv().indices();
  for (Eigen::Index k = 0; k < normal.cols(); ++k) {
    const int column = indices.size() ? indices(k) : static_cast<int>(k);
    const double scale = normal.coeff(column, column);
    if (k >= d.size() || !(d(k) > 1e-10 * scale)) return column;
  }
  return std::nullopt;
}

}  // namespace

double DistanceSigma(const AdjustOptions& options, double metres) {
  return (options.sigmaDistanceMm + options.sigmaDistancePpm * metres * 1e-3) * 1e-3;
}

double HeightSigma(const SightInput& sight, const AdjustOptions& options) {
  const double zenithSigma = options.sigmaZenithSeconds / kSecondsPerRadian;
  double z = NormalizeDegrees(*sight.zenith);
  if (z > 180) z = 360 - z;
  z *= kRadians;
  if (sight.slopeDistance) {
    const double s = *sight.slopeDistance;
    return std::hypot(s * std::sin(z) * zenithSigma, std::cos(z) * DistanceSigma(options, s));
  }
  const double h = *sight.horizontalDistance;
  const double sin = std::sin(z);
  return std::hypot(h / (sin * sin) * zenithSigma, std::cos(z) / sin * DistanceSigma(options, h));
}

namespace {

ChiSquareTest TestM0(double m0, int dof) {
  ChiSquareTest test;
  test.lower = std::sqrt(ChiSquareQuantile(0.025, dof) / dof);
  test.upper = std::sqrt(ChiSquareQuantile(0.975, dof) / dof);
  test.passed = m0 >= test.lower && m0 <= test.upper;
  return test;
}

std::string Fixed(double value, int decimals) {
  std::string out;
  json::AppendNumber(out, value, decimals);
  return out;
}

// Heights: a separate, linear adjustment of the height differences, when a height is held. A
// part of the job without a held height leaves all heights out, with a warning naming a point.
void AdjustHeights(std::vector<Point>& points, const std::vector<PlanObservation>& heights, bool precision,
                   Adjustment& result) {
  if (heights.empty() || std::none_of(points.begin(), points.end(), [](const Point& p) { return p.fixedZ; })) return;
  int zUnknowns = 0;
  std::vector<int> zPoint;
  for (const PlanObservation& h : heights) {
    for (const int index : {h.station, h.target}) {
      Point& p = points[static_cast<std::size_t>(index)];
      if (!p.fixedZ && p.zColumn < 0) {
        p.zColumn = zUnknowns++;
        zPoint.push_back(index);
      }
    }
  }
  const int count = static_cast<int>(heights.size());
  std::optional<std::string> undetermined;
  if (count < zUnknowns) undetermined = points[static_cast<std::size_t>(zPoint.back())].name;
  using RowMatrix = Eigen::SparseMatrix<double, Eigen::RowMajor>;
  RowMatrix a(count, std::max(zUnknowns, 1));
  Eigen::VectorXd l(count);
  std::vector<Eigen::Triplet<double>> triplets;
  for (int o = 0; o < count; ++o) {
    const PlanObservation& h = heights[static_cast<std::size_t>(o)];
    const Point& from = points[static_cast<std::size_t>(h.station)];
    const Point& to = points[static_cast<std::size_t>(h.target)];
    const double weight = 1 / h.sigma;
    double value = h.value;
    if (from.zColumn >= 0) {
      triplets.emplace_back(o, from.zColumn, -weight);
    } else {
      value += *from.z;
    }
    if (to.zColumn >= 0) {
      triplets.emplace_back(o, to.zColumn, weight);
    } else {
      value -= *to.z;
    }
    l(o) = value * weight;
  }
  a.setFromTriplets(triplets.begin(), triplets.end());
  Solver heightSolver;
  SparseMatrix heightNormal;
  Eigen::VectorXd zs = Eigen::VectorXd::Zero(std::max(zUnknowns, 1));
  if (!undetermined && zUnknowns > 0) {
    heightNormal = SparseMatrix(a.transpose() * a);
    heightSolver.compute(heightNormal);
    if (const auto column = DeficientColumn(heightSolver, heightNormal)) {
      undetermined = points[static_cast<std::size_t>(zPoint[static_cast<std::size_t>(*column)])].name;
    } else {
      zs = heightSolver.solve(Eigen::VectorXd(a.transpose() * l));
    }
  }
  if (undetermined) {
    result.warnings.push_back(WarningAt(0, TextId::AdjustHeightUndetermined, {*undetermined}));
  } else {
    result.heights = true;
    result.heightDegreesOfFreedom = count - zUnknowns;
    const Eigen::VectorXd v = a * zs - l;  // weighted residuals
    const double hScale =
        result.heightDegreesOfFreedom > 0 ? std::sqrt(v.squaredNorm() / result.heightDegreesOfFreedom) : 1.0;
    if (result.heightDegreesOfFreedom > 0) {
      result.heightM0 = hScale;
      result.heightTest = TestM0(hScale, result.heightDegreesOfFreedom);
    }
    std::optional<SparseInverse> inverse;
    if (precision && zUnknowns > 0) inverse.emplace(heightSolver);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Point& p = points[i];
      AdjustedPoint& out = result.points[i];
      if (p.fixedZ) {
        out.z = p.z;
        out.fixedZ = true;
      } else if (p.zColumn >= 0) {
        out.z = zs(p.zColumn);
        if (inverse) out.sigmaZ = std::sqrt(std::max(0.0, inverse->At(p.zColumn, p.zColumn))) * hScale;
      }
    }
    for (int o = 0; o < count; ++o) {
      const PlanObservation& h = heights[static_cast<std::size_t>(o)];
      AdjustedObservation adjusted;
      adjusted.kind = ObservationKind::HeightDifference;
      adjusted.row = h.row;
      adjusted.setup = h.setup;
      adjusted.target = points[static_cast<std::size_t>(h.target)].name;
      adjusted.observed = h.value;
      adjusted.sigma = h.sigma;
      adjusted.residual = v(o) * h.sigma;
      if (inverse) {
        double carried = 0;
        for (RowMatrix::InnerIterator x(a, o); x; ++x) {
          for (RowMatrix::InnerIterator y(a, o); y; ++y) {
            carried += x.value() * y.value() * inverse->At(static_cast<int>(x.col()), static_cast<int>(y.col()));
          }
        }
        if (1 - carried > 1e-6) adjusted.standardised = v(o) / std::sqrt(1 - carried);
      }
      result.observations.push_back(std::move(adjusted));
    }
  }
}

}  // namespace

Result<Adjustment> AdjustNetwork(std::span<const SetupInput> setups, std::span<const KnownPoint> known,
                                 const AdjustOptions& options) {
  // A standard deviation of zero would weigh an observation infinitely: refuse it rather than divide by it.
  for (const auto& [name, value] : {std::pair{"direction", options.sigmaDirectionSeconds},
                                    std::pair{"distance", options.sigmaDistanceMm + options.sigmaDistancePpm},
                                    std::pair{"zenith", options.sigmaZenithSeconds}}) {
    if (!(value > 0) || options.sigmaDistanceMm < 0 || options.sigmaDistancePpm < 0) {
      return Failure{TextId::AdjustBadSigma, name};
    }
  }
  Network network;
  for (const KnownPoint& k : known) {
    Point& p = network.points[static_cast<std::size_t>(network.Index(k.name))];
    const bool freed = std::find(options.freed.begin(), options.freed.end(), k.name) != options.freed.end();
    p.n = k.n;
    p.e = k.e;
    p.located = true;
    p.fixed = !freed;
    if (k.hasZ) {
      p.z = k.z;
      p.fixedZ = !freed;
    }
  }
  if (std::none_of(network.points.begin(), network.points.end(), [](const Point& p) { return p.fixed; })) {
    return Failure{TextId::AdjustNoControl, {}};
  }

  // The observations, one per sight: face two turned to face one, nothing meaned.
  const double directionSigma = options.sigmaDirectionSeconds / kSecondsPerRadian;
  std::vector<PlanObservation> plan;
  std::vector<PlanObservation> heights;
  std::size_t sightCount = 0;
  for (const SetupInput& setup : setups) sightCount += setup.sights.size();
  plan.reserve(2 * sightCount);
  std::vector<std::vector<int>> bySetup(setups.size());
  std::vector<int> stationOf(setups.size());
  for (std::size_t s = 0; s < setups.size(); ++s) {
    const SetupInput& setup = setups[s];
    const int station = network.Index(setup.station);
    stationOf[s] = station;
    for (const SightInput& sight : setup.sights) {
      if (sight.target == setup.station) continue;
      const int target = network.Index(sight.target);
      const ReducedSight reduced = ReduceSight(sight, setup.instrumentHeight, setup.corrections);
      const int setupIndex = static_cast<int>(s);
      if (reduced.direction) {
        bySetup[s].push_back(static_cast<int>(plan.size()));
        plan.push_back({ObservationKind::Direction, setupIndex, station, target, *reduced.direction * kRadians,
                        directionSigma, sight.row});
      }
      if (reduced.horizontalDistance && *reduced.horizontalDistance > 0) {
        bySetup[s].push_back(static_cast<int>(plan.size()));
        plan.push_back({ObservationKind::Distance, setupIndex, station, target, *reduced.horizontalDistance,
                        DistanceSigma(options, *reduced.horizontalDistance), sight.row});
      }
      if (reduced.heightDifference) {
        heights.push_back({ObservationKind::HeightDifference, setupIndex, station, target, *reduced.heightDifference,
                           std::max(HeightSigma(sight, options), 1e-5), sight.row});
      }
    }
  }

  if (const auto lost = Locate(network, setups, plan, bySetup, stationOf)) {
    return Failure{TextId::AdjustUndetermined, network.points[static_cast<std::size_t>(*lost)].name};
  }

  // Unknowns: N and E of every point not held, one orientation per set-up with directions.
  int unknowns = 0;
  std::vector<int> unknownPoint;  // the point (or -1 - set-up) each unknown belongs to
  for (std::size_t i = 0; i < network.points.size(); ++i) {
    Point& p = network.points[i];
    if (p.fixed) continue;
    p.column = unknowns;
    unknowns += 2;
    unknownPoint.push_back(static_cast<int>(i));
    unknownPoint.push_back(static_cast<int>(i));
  }
  std::vector<int> orientationColumn(setups.size(), -1);
  std::vector<double> orientation(setups.size(), 0.0);
  for (std::size_t s = 0; s < setups.size(); ++s) {
    if (const auto w = Orient(network, plan, bySetup, static_cast<int>(s))) {
      orientationColumn[s] = unknowns++;
      orientation[s] = *w;
      unknownPoint.push_back(-1 - static_cast<int>(s));
    }
  }
  const int observationCount = static_cast<int>(plan.size());
  if (observationCount < unknowns) {
    return Failure{TextId::AdjustTooFew, std::to_string(unknowns - observationCount)};
  }
  auto nameOfUnknown = [&](int column) {
    const int owner = unknownPoint[static_cast<std::size_t>(column)];
    return owner >= 0 ? network.points[static_cast<std::size_t>(owner)].name
                      : setups[static_cast<std::size_t>(-1 - owner)].station;
  };

  Adjustment result;
  result.unknowns = unknowns;
  result.degreesOfFreedom = observationCount - unknowns;

  // One linearised observation: its weighted coefficients on up to five unknowns (orientation,
  // target N and E, station N and E) and its weighted misclosure, observed minus computed.
  struct Row {
    int count = 0;
    int columns[5] = {};
    double values[5] = {};
    double misclosure = 0;
    void Add(int column, double value) {
      columns[count] = column;
      values[count++] = value;
    }
  };
  auto rowOf = [&](int o) {
    Row row;
    const PlanObservation& obs = plan[static_cast<std::size_t>(o)];
    const Point& from = network.points[static_cast<std::size_t>(obs.station)];
    const Point& to = network.points[static_cast<std::size_t>(obs.target)];
    const double dn = to.n - from.n;
    const double de = to.e - from.e;
    const double d2 = dn * dn + de * de;
    const double d = std::sqrt(d2);
    const double weight = 1 / obs.sigma;
    double cn = 0;
    double ce = 0;
    if (obs.kind == ObservationKind::Direction) {
      cn = -de / d2;
      ce = dn / d2;
      const double w = orientation[static_cast<std::size_t>(obs.setup)];
      row.misclosure = Wrap(obs.value - (std::atan2(de, dn) - w)) * weight;
      row.Add(orientationColumn[static_cast<std::size_t>(obs.setup)], -weight);
    } else {
      cn = dn / d;
      ce = de / d;
      row.misclosure = (obs.value - d) * weight;
    }
    if (to.column >= 0) {
      row.Add(to.column, cn * weight);
      row.Add(to.column + 1, ce * weight);
    }
    if (from.column >= 0) {
      row.Add(from.column, -cn * weight);
      row.Add(from.column + 1, -ce * weight);
    }
    return row;
  };

  // The pattern of the normal equations' lower triangle, found once; every product of an
  // observation's pair of unknowns has a fixed place in it, so each iteration only adds.
  SparseMatrix normal(unknowns, unknowns);
  std::vector<int> places;
  if (unknowns > 0) {
    std::vector<std::vector<int>> rowsOfColumn(static_cast<std::size_t>(unknowns));
    std::size_t pairs = 0;
    for (int o = 0; o < observationCount; ++o) {
      const Row row = rowOf(o);
      pairs += static_cast<std::size_t>(row.count * (row.count + 1) / 2);
      for (int a = 0; a < row.count; ++a) {
        for (int b = 0; b <= a; ++b) {
          const auto [low, high] = std::minmax(row.columns[a], row.columns[b]);
          rowsOfColumn[static_cast<std::size_t>(low)].push_back(high);
        }
      }
    }
    std::vector<int> outer(static_cast<std::size_t>(unknowns) + 1, 0);
    std::vector<int> inner;
    for (int c = 0; c < unknowns; ++c) {
      std::vector<int>& rows = rowsOfColumn[static_cast<std::size_t>(c)];
      std::sort(rows.begin(), rows.end());
      rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
      inner.insert(inner.end(), rows.begin(), rows.end());
      outer[static_cast<std::size_t>(c) + 1] = static_cast<int>(inner.size());
      std::vector<int>().swap(rows);
    }
    normal.resizeNonZeros(static_cast<Eigen::Index>(inner.size()));
    std::copy(outer.begin(), outer.end(), normal.outerIndexPtr());
    std::copy(inner.begin(), inner.end(), normal.innerIndexPtr());
    std::fill(normal.valuePtr(), normal.valuePtr() + inner.size(), 0.0);
    places.reserve(pairs);
    for (int o = 0; o < observationCount; ++o) {
      const Row row = rowOf(o);
      for (int a = 0; a < row.count; ++a) {
        for (int b = 0; b <= a; ++b) {
          const auto [low, high] = std::minmax(row.columns[a], row.columns[b]);
          const int* first = inner.data() + outer[static_cast<std::size_t>(low)];
          const int* last = inner.data() + outer[static_cast<std::size_t>(low) + 1];
          places.push_back(static_cast<int>(std::lower_bound(first, last, high) - inner.data()));
        }
      }
    }
  }

  Solver ldlt;
  Eigen::VectorXd rhs(std::max(unknowns, 1));
  bool converged = unknowns == 0;
  for (int iteration = 0; iteration < options.maxIterations && !converged; ++iteration) {
    double* values = normal.valuePtr();
    std::fill(values, values + normal.nonZeros(), 0.0);
    rhs.setZero();
    const int* place = places.data();
    for (int o = 0; o < observationCount; ++o) {
      const Row row = rowOf(o);
      for (int a = 0; a < row.count; ++a) {
        rhs(row.columns[a]) += row.values[a] * row.misclosure;
        for (int b = 0; b <= a; ++b) values[*place++] += row.values[a] * row.values[b];
      }
    }
    if (iteration == 0) ldlt.analyzePattern(normal);
    ldlt.factorize(normal);
    if (const auto column = DeficientColumn(ldlt, normal)) {
      return Failure{TextId::AdjustUndetermined, nameOfUnknown(*column)};
    }
    const Eigen::VectorXd step = ldlt.solve(rhs);
    if (!step.allFinite()) return Failure{TextId::AdjustNoConvergence, {}};
    double largest = 0;
    for (Point& p : network.points) {
      if (p.column < 0) continue;
      p.n += step(p.column);
      p.e += step(p.column + 1);
      largest = std::max({largest, std::abs(step(p.column)), std::abs(step(p.column + 1))});
    }
    double turn = 0;
    for (std::size_t s = 0; s < setups.size(); ++s) {
      if (orientationColumn[s] < 0) continue;
      orientation[s] += step(orientationColumn[s]);
      turn = std::max(turn, std::abs(step(orientationColumn[s])));
    }
    result.iterations = iteration + 1;
    converged = largest < 1e-6 && turn < 1e-9;  // a micrometre, and 0.0002" (a micrometre at a kilometre)
  }
  if (!converged) return Failure{TextId::AdjustNoConvergence, {}};
  std::vector<int>().swap(places);

  // Residuals from the adjusted values themselves.
  double squares = 0;
  result.observations.reserve(plan.size() + heights.size());
  for (int o = 0; o < observationCount; ++o) {
    const PlanObservation& obs = plan[static_cast<std::size_t>(o)];
    const double misclosure = rowOf(o).misclosure;
    const double v = -misclosure * obs.sigma;  // computed minus observed
    squares += misclosure * misclosure;
    AdjustedObservation adjusted;
    adjusted.kind = obs.kind;
    adjusted.row = obs.row;
    adjusted.setup = obs.setup;
    adjusted.target = network.points[static_cast<std::size_t>(obs.target)].name;
    if (obs.kind == ObservationKind::Direction) {
      adjusted.observed = obs.value / kRadians;
      adjusted.sigma = obs.sigma * kSecondsPerRadian;
      adjusted.residual = v * kSecondsPerRadian;
    } else {
      adjusted.observed = obs.value;
      adjusted.sigma = obs.sigma;
      adjusted.residual = v;
    }
    result.observations.push_back(std::move(adjusted));
  }
  const double scale = result.degreesOfFreedom > 0 ? std::sqrt(squares / result.degreesOfFreedom) : 1.0;
  if (result.degreesOfFreedom > 0) {
    result.m0 = scale;
    result.test = TestM0(scale, result.degreesOfFreedom);
  }

  if (options.precision && unknowns > 0) {
    const SparseInverse inverse(ldlt);
    for (int o = 0; o < observationCount; ++o) {
      // The redundancy number 1 - a Q a' of the weighted row.
      const Row row = rowOf(o);
      double carried = 0;
      for (int a = 0; a < row.count; ++a) {
        carried += row.values[a] * row.values[a] * inverse.At(row.columns[a], row.columns[a]);
        for (int b = 0; b < a; ++b) {
          carried += 2 * row.values[a] * row.values[b] * inverse.At(row.columns[a], row.columns[b]);
        }
      }
      const double redundancy = 1 - carried;
      AdjustedObservation& adjusted = result.observations[static_cast<std::size_t>(o)];
      if (redundancy > 1e-6) adjusted.standardised = -row.misclosure / std::sqrt(redundancy);
    }
    std::vector<AdjustedPoint> points;
    for (const Point& p : network.points) {
      AdjustedPoint out{p.name, p.n, p.e, {}, p.fixed, false, {}, {}, {}, {}};
      if (p.column >= 0) {
        const double qnn = inverse.At(p.column, p.column) * scale * scale;
        const double qee = inverse.At(p.column + 1, p.column + 1) * scale * scale;
        const double qne = inverse.At(p.column, p.column + 1) * scale * scale;
        out.sigmaN = std::sqrt(std::max(0.0, qnn));
        out.sigmaE = std::sqrt(std::max(0.0, qee));
        const double mean = (qnn + qee) / 2;
        const double radius = std::hypot((qnn - qee) / 2, qne);
        ErrorEllipse ellipse;
        ellipse.major = std::sqrt(std::max(0.0, mean + radius));
        ellipse.minor = std::sqrt(std::max(0.0, mean - radius));
        ellipse.bearingDegrees = std::fmod(std::atan2(2 * qne, qnn - qee) / 2 / kRadians + 180, 180);
        out.ellipse = ellipse;
      }
      points.push_back(std::move(out));
    }
    result.points = std::move(points);
    for (std::size_t s = 0; s < setups.size(); ++s) {
      AdjustedSetup setup{setups[s].station, setups[s].row, {}, {}};
      if (orientationColumn[s] >= 0) {
        setup.orientationDegrees = NormalizeDegrees(orientation[s] / kRadians);
        setup.sigmaOrientationSeconds =
            std::sqrt(std::max(0.0, inverse.At(orientationColumn[s], orientationColumn[s]))) * scale *
            kSecondsPerRadian;
      }
      result.setups.push_back(std::move(setup));
    }
  } else {
    for (const Point& p : network.points)
      result.points.push_back({p.name, p.n, p.e, {}, p.fixed, false, {}, {}, {}, {}});
    for (std::size_t s = 0; s < setups.size(); ++s) {
      AdjustedSetup setup{setups[s].station, setups[s].row, {}, {}};
      if (orientationColumn[s] >= 0) setup.orientationDegrees = NormalizeDegrees(orientation[s] / kRadians);
      result.setups.push_back(std::move(setup));
    }
  }

  for (std::size_t i = 0; i < network.points.size(); ++i) {
    if (network.points[i].fixedZ) {
      result.points[i].z = network.points[i].z;
      result.points[i].fixedZ = true;
    }
  }

  AdjustHeights(network.points, heights, options.precision, result);

  for (const auto& [test, m0] : {std::pair{result.test, result.m0}, std::pair{result.heightTest, result.heightM0}}) {
    if (test && !test->passed) {
      result.warnings.push_back(
          WarningAt(0, TextId::AdjustChiSquareFailed, {Fixed(*m0, 2), Fixed(test->lower, 2), Fixed(test->upper, 2)}));
    }
  }
  double largest = 3;
  for (std::size_t o = 0; o < result.observations.size(); ++o) {
    const auto& w = result.observations[o].standardised;
    if (w && std::abs(*w) > largest) {
      largest = std::abs(*w);
      result.blunder = o;
    }
  }
  if (result.blunder) {
    const AdjustedObservation& worst = result.observations[*result.blunder];
    result.warnings.push_back(WarningAt(worst.row, TextId::AdjustBlunder, {Fixed(*worst.standardised, 2)}));
  }
  return result;
}

}  // namespace quorvane::survey

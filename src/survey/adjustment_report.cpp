#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "model/text_formats.h"
#include "survey/adjustment.h"
#include "survey/angles.h"
#include "survey/json_writer.h"

// The adjustment's results as our JSON report, and its observations as GNU Gama's input.
namespace quorvane::survey {

namespace {

void AppendXmlText(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
}

// Degrees as gama-local's d-m-s text: 57-32-28.4280.
std::string GamaDms(double degrees) {
  const double total = std::round(NormalizeDegrees(degrees) * 3600 * 1e4);  // ten-thousandths of a second
  const auto units = static_cast<long long>(total);
  long long d = units / (3600LL * 10000);
  long long rest = units % (3600LL * 10000);
  if (d == 360) d = 0;
  const long long m = rest / (60LL * 10000);
  rest %= 60LL * 10000;
  std::string out = std::to_string(d) + "-" + std::to_string(m) + "-" + std::to_string(rest / 10000) + ".";
  const std::string fraction = std::to_string(rest % 10000);
  out += std::string(4 - fraction.size(), '0') + fraction;
  return out;
}

}  // namespace

std::string GamaLocalXml(std::span<const SetupInput> setups, std::span<const KnownPoint> known,
                         const AdjustOptions& options, const ToUtf8& cellsToUtf8) {
  const ToUtf8 toUtf8 = cellsToUtf8 ? cellsToUtf8 : [](std::string_view cells) { return std::string(cells); };
  auto attribute = [&](std::string& out, std::string_view key, std::string_view value) {
    out += ' ';
    out += key;
    out += "=\"";
    AppendXmlText(out, value);
    out += '"';
  };
  std::string out = "<?xml version=\"1.0\" ?>\n<gama-local xmlns=\"http://www.gnu.org/software/gama/gama-local\">\n";
  out += "<network axes-xy=\"ne\" angles=\"left-handed\">\n";
  out += "<parameters sigma-apr=\"1\" conf-pr=\"0.95\" sigma-act=\"aposteriori\" />\n";
  out += "<points-observations>\n";

  // Which points carry heights: those with a height difference.
  std::vector<std::string> names;
  std::vector<bool> withHeight;
  auto note = [&](const std::string& name, bool height) {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
      names.push_back(name);
      withHeight.push_back(height);
    } else if (height) {
      withHeight[static_cast<std::size_t>(it - names.begin())] = true;
    }
  };
  for (const KnownPoint& k : known) note(k.name, false);
  for (const SetupInput& setup : setups) {
    note(setup.station, false);
    for (const SightInput& sight : setup.sights) {
      const bool height = ReduceSight(sight, setup.instrumentHeight, setup.corrections).heightDifference.has_value();
      note(sight.target, height);
      if (height) note(setup.station, true);
    }
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    out += "<point";
    attribute(out, "id", toUtf8(names[i]));
    const auto k = std::find_if(known.begin(), known.end(), [&](const KnownPoint& p) { return p.name == names[i]; });
    const bool freed = std::find(options.freed.begin(), options.freed.end(), names[i]) != options.freed.end();
    if (k != known.end()) {
      attribute(out, "x", FormatFixed4(k->n));
      attribute(out, "y", FormatFixed4(k->e));
      if (k->hasZ) attribute(out, "z", FormatFixed4(k->z));
      if (freed) {
        attribute(out, "adj", withHeight[i] ? "xyz" : "xy");
      } else {
        attribute(out, "fix", k->hasZ ? "xyz" : "xy");
        if (!k->hasZ && withHeight[i]) attribute(out, "adj", "z");
      }
    } else {
      attribute(out, "adj", withHeight[i] ? "xyz" : "xy");
    }
    out += " />\n";
  }

  std::string heightsXml;
  for (const SetupInput& setup : setups) {
    std::string obs;
    for (const SightInput& sight : setup.sights) {
      if (sight.target == setup.station) continue;
      const ReducedSight reduced = ReduceSight(sight, setup.instrumentHeight, setup.corrections);
      if (reduced.direction) {
        obs += "  <direction";
        attribute(obs, "to", toUtf8(sight.target));
        attribute(obs, "val", GamaDms(*reduced.direction));
        attribute(obs, "stdev", FormatFixed4(options.sigmaDirectionSeconds));
        obs += " />\n";
      }
      if (reduced.horizontalDistance && *reduced.horizontalDistance > 0) {
        obs += "  <distance";
        attribute(obs, "to", toUtf8(sight.target));
        attribute(obs, "val", FormatFixed4(*reduced.horizontalDistance));
        attribute(obs, "stdev", FormatFixed4(DistanceSigma(options, *reduced.horizontalDistance) * 1e3));
        obs += " />\n";
      }
      if (reduced.heightDifference) {
        heightsXml += "  <dh";
        attribute(heightsXml, "from", toUtf8(setup.station));
        attribute(heightsXml, "to", toUtf8(sight.target));
        attribute(heightsXml, "val", FormatFixed4(*reduced.heightDifference));
        attribute(heightsXml, "stdev", FormatFixed4(std::max(HeightSigma(sight, options), 1e-5) * 1e3));
        heightsXml += " />\n";
      }
    }
    if (obs.empty()) continue;
    out += "<obs";
    attribute(out, "from", toUtf8(setup.station));
    out += ">\n" + obs + "</obs>\n";
  }
  if (!heightsXml.empty()) out += "<height-differences>\n" + heightsXml + "</height-differences>\n";
  out += "</points-observations>\n</network>\n</gama-local>\n";
  return out;
}

std::string AdjustmentReportJson(const Adjustment& adjustment, std::span<const SetupInput> setups, Lang lang,
                                 const ToUtf8& cellsToUtf8, LengthUnit output) {
  const ToUtf8 toUtf8 = cellsToUtf8 ? cellsToUtf8 : [](std::string_view cells) { return std::string(cells); };
  std::string out;
  {
    json::Members report(out, ",\n ");
    json::AppendUnits(report, output);
    json::AppendList(report.Key("points"), adjustment.points, [&](std::string& to, const AdjustedPoint& p) {
      json::Members members(to);
      members.String("name", toUtf8(p.name));
      members.Number("N", p.n, 4);
      members.Number("E", p.e, 4);
      members.Number("Z", p.z, 4);
      members.Bool("fixed", p.fixed);
      members.Bool("fixed_z", p.fixedZ);
      members.Number("sigma_n", p.sigmaN, 4);
      members.Number("sigma_e", p.sigmaE, 4);
      members.Number("sigma_z", p.sigmaZ, 4);
      if (p.ellipse) {
        json::Members ellipse(members.Key("ellipse"));
        ellipse.Number("major", p.ellipse->major, 4);
        ellipse.Number("minor", p.ellipse->minor, 4);
        ellipse.Number("bearing", p.ellipse->bearingDegrees, 4);
      } else {
        members.Key("ellipse") += "null";
      }
    });
    json::AppendList(report.Key("setups"), adjustment.setups, [&](std::string& to, const AdjustedSetup& s) {
      json::Members members(to);
      members.String("station", toUtf8(s.station));
      members.Integer("row", s.row);
      members.Number("orientation", s.orientationDegrees, 6);
      members.Number("sigma_orientation_seconds", s.sigmaOrientationSeconds, 1);
    });
    json::AppendList(report.Key("observations"), adjustment.observations,
                     [&](std::string& to, const AdjustedObservation& o) {
                       json::Members members(to);
                       static constexpr std::string_view kKinds[] = {"direction", "distance", "height_difference"};
                       members.String("kind", kKinds[static_cast<int>(o.kind)]);
                       members.Integer("row", o.row);
                       const std::size_t setup = static_cast<std::size_t>(o.setup);
                       members.String("station", setup < setups.size() ? toUtf8(setups[setup].station) : std::string());
                       members.String("target", toUtf8(o.target));
                       const bool direction = o.kind == ObservationKind::Direction;
                       members.Number("observed", o.observed, direction ? 6 : 4);
                       members.Number("residual", o.residual, direction ? 1 : 4);
                       members.Number("standardised", o.standardised, 2);
                     });
    report.Integer("unknowns", adjustment.unknowns);
    report.Integer("degrees_of_freedom", adjustment.degreesOfFreedom);
    report.Number("m0", adjustment.m0, 3);
    auto test = [&](std::string_view key, const std::optional<ChiSquareTest>& t) {
      if (!t) {
        report.Key(key) += "null";
        return;
      }
      json::Members members(report.Key(key));
      members.Number("lower", t->lower, 3);
      members.Number("upper", t->upper, 3);
      members.Bool("passed", t->passed);
    };
    test("chi_square", adjustment.test);
    report.Integer("iterations", adjustment.iterations);
    report.Bool("heights", adjustment.heights);
    report.Integer("height_degrees_of_freedom", adjustment.heightDegreesOfFreedom);
    report.Number("height_m0", adjustment.heightM0, 3);
    test("height_chi_square", adjustment.heightTest);
    if (adjustment.blunder) {
      report.Integer("blunder_row", adjustment.observations[*adjustment.blunder].row);
    } else {
      report.Key("blunder_row") += "null";
    }
    json::AppendWarnings(report.Key("warnings"), adjustment.warnings, lang, toUtf8);
  }
  out += '\n';
  return out;
}

}  // namespace quorvane::survey

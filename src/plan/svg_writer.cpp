#include "plan/svg_writer.h"

#include <charconv>
#include <cstdio>

namespace quorvane::plan {
namespace {

// Two decimals, a point whatever the locale: a hundredth of a pixel is plenty.
std::string Px(double value) {
  char buffer[48];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
  return std::string(buffer, end);
}

std::string Colour(std::uint32_t rgb) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%06x", static_cast<unsigned>(rgb & 0xffffff));
  return buffer;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Control bytes have no place in XML 1.0.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
  return out;
}

void AddMarker(std::string& out, const Marker& marker, const PlanPoint& point) {
  const std::string ink = Colour(marker.warning                  ? kWarningColour
                                 : marker.kind == PlanKind::Shot ? kShotColour
                                                                 : kInkColour);
  switch (marker.kind) {
    case PlanKind::Station:
      out += "<use href=\"#station\" x=\"" + Px(marker.x) + "\" y=\"" + Px(marker.y) + "\" fill=\"" + ink + '"';
      break;
    case PlanKind::Backsight:
      out += "<circle cx=\"" + Px(marker.x) + "\" cy=\"" + Px(marker.y) + "\" r=\"" + Px(kBacksightRadius) +
             "\" fill=\"none\" stroke=\"" + ink + "\" stroke-width=\"1.5\"";
      break;
    case PlanKind::Shot:
    case PlanKind::Point:
      out += "<circle cx=\"" + Px(marker.x) + "\" cy=\"" + Px(marker.y) + "\" r=\"" +
             Px(marker.kind == PlanKind::Shot ? kShotRadius : kPointRadius) + "\" fill=\"" + ink + '"';
      break;
  }
  out += " data-name=\"" + Escaped(point.name) + "\" data-kind=\"" + std::string(KindName(point.kind)) + '"';
  if (!point.code.empty()) out += " data-code=\"" + Escaped(point.code) + '"';
  if (point.warning.empty()) {
    out += "/>\n";
  } else {
    out += " class=\"warning\"><title>" + Escaped(point.warning) + "</title></" +
           (marker.kind == PlanKind::Station ? "use" : "circle") + ">\n";
  }
}

}  // namespace

std::string SvgOf(const Drawing& drawing, const Plan& plan) {
  const std::string w = std::to_string(drawing.width);
  const std::string h = std::to_string(drawing.height);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + ' ' +
         h + "\">\n";
  out += "<defs><path id=\"station\" d=\"M0,-" + Px(kStationSize) + " L" + Px(kStationSize * 0.866) + ',' +
         Px(kStationSize / 2) + " L-" + Px(kStationSize * 0.866) + ',' + Px(kStationSize / 2) + " Z\"/></defs>\n";
  out += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";

  out += "<g class=\"links\" stroke-width=\"1\">\n";
  for (const Segment& s : drawing.segments) {
    out += "<line x1=\"" + Px(s.x1) + "\" y1=\"" + Px(s.y1) + "\" x2=\"" + Px(s.x2) + "\" y2=\"" + Px(s.y2) +
           "\" stroke=\"" + Colour(s.warning ? kWarningColour : kLinkColour) + '"' +
           (s.kind == PlanKind::Shot ? " stroke-dasharray=\"2,2\"" : "") + "/>\n";
  }
  out += "</g>\n<g class=\"points\">\n";
  for (const Marker& marker : drawing.markers)
    AddMarker(out, marker, plan.points[static_cast<std::size_t>(marker.point)]);
  out += "</g>\n<g class=\"selected\" fill=\"none\" stroke=\"" + Colour(kHighlightColour) + "\" stroke-width=\"2\">\n";
  for (const Marker& marker : drawing.highlights) {
    out += "<circle cx=\"" + Px(marker.x) + "\" cy=\"" + Px(marker.y) + "\" r=\"" + Px(kHighlightRadius) + "\"/>\n";
  }
  out += "</g>\n<g class=\"labels\" font-family=\"sans-serif\" font-size=\"" + Px(drawing.fontPx) + "\" fill=\"" +
         Colour(kLabelColour) + "\">\n";
  for (const Label& label : drawing.labels) {
    out += "<text x=\"" + Px(label.x) + "\" y=\"" + Px(label.y) + "\">" + Escaped(label.text) + "</text>\n";
  }
  const ScaleBar& bar = drawing.scaleBar;
  const NorthArrow& north = drawing.north;
  out += "</g>\n<g class=\"scale\" stroke=\"#000000\" stroke-width=\"2\">\n";
  out += "<line x1=\"" + Px(bar.x) + "\" y1=\"" + Px(bar.y) + "\" x2=\"" + Px(bar.x + bar.length) + "\" y2=\"" +
         Px(bar.y) + "\"/>\n";
  out += "<text x=\"" + Px(bar.x) + "\" y=\"" + Px(bar.y - 5) +
         "\" stroke=\"none\" fill=\"#000000\" font-family=\"sans-serif\" font-size=\"" + Px(drawing.fontPx) + "\">" +
         Escaped(bar.text) + "</text>\n";
  out += "</g>\n<g class=\"north\" fill=\"#000000\">\n";
  out += "<path d=\"M" + Px(north.x) + ',' + Px(north.y) + " L" + Px(north.x + north.size / 4) + ',' +
         Px(north.y + north.size) + " L" + Px(north.x) + ',' + Px(north.y + north.size * 0.75) + " L" +
         Px(north.x - north.size / 4) + ',' + Px(north.y + north.size) + " Z\"/>\n";
  out += "<text x=\"" + Px(north.x) + "\" y=\"" + Px(north.y + north.size + drawing.fontPx + 2) +
         "\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"" + Px(drawing.fontPx) + "\">N</text>\n";
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace quorvane::plan

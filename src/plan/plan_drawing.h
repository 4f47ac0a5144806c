#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plan/plan.h"
#include "plan/plan_index.h"
#include "plan/plan_view.h"

namespace quorvane::plan {

enum class Labels { Names, Codes, None };

struct DrawOptions {
  Labels labels = Labels::Names;
  bool shotLinks = false;
  // Every point in the viewport as its own marker (files); otherwise one per
  // few pixels of each class, which looks the same and stays fast.
  bool everyPoint = false;
  std::span<const int> selected;
  double fontPx = 11;
};

// Sizes in pixels and colours (0xRRGGBB) shared by every output.
constexpr double kStationSize = 7;  // half the triangle's height
constexpr double kBacksightRadius = 4;
constexpr double kShotRadius = 2;
constexpr double kPointRadius = 2.5;
constexpr double kHighlightRadius = 9;
constexpr double kHitRadius = 6;  // a click this close picks a point
constexpr std::uint32_t kInkColour = 0x1f3f7f;
constexpr std::uint32_t kShotColour = 0x2f7f3f;
constexpr std::uint32_t kLinkColour = 0x8f8f8f;
constexpr std::uint32_t kWarningColour = 0xd0201c;
constexpr std::uint32_t kHighlightColour = 0xff9900;
constexpr std::uint32_t kLabelColour = 0x202020;

struct Marker {
  double x, y;
  int point;
  PlanKind kind;
  bool warning;
};

struct Segment {
  double x1, y1, x2, y2;
  PlanKind kind;
  bool warning;
};

struct Label {
  double x, y;  // start of the baseline
  std::string text;
};

struct ScaleBar {
  double x, y;    // left end
  double length;  // pixels
  std::string text;
};

struct NorthArrow {
  double x, y;  // tip
  double size;
};

// A viewport's picture as plain primitives: the screen, SVG and PNG all draw
// from this one list, so they show the same plan.
struct Drawing {
  int width = 0;
  int height = 0;
  std::vector<Segment> segments;
  std::vector<Marker> markers;     // ordinary points first, stations last (on top)
  std::vector<Marker> highlights;  // rings around the selected points
  std::vector<Label> labels;
  double fontPx = 11;
  ScaleBar scaleBar;
  NorthArrow north;
};

Drawing Draw(const Plan& plan, const PlanIndex& index, const View& view, const DrawOptions& options);

// A label's place on screen, candidates in order of importance.
struct LabelBox {
  double left, top, right, bottom;
};
// Which labels stay: each in turn, if it overlaps none kept before it and lies within the viewport.
std::vector<bool> ThinLabels(std::span<const LabelBox> boxes, int width, int height);

// Pixel width of `text` at `fontPx`, as the label thinning reckons it (wide for CJK).
double LabelWidth(std::string_view text, double fontPx);

// The point under a click at (x, y), within kHitRadius pixels.
std::optional<int> HitTest(const PlanIndex& index, const View& view, double x, double y);

// The longest 1, 2 or 5 times a power of ten metres not longer than `maxPx` at `scale`, and its text.
ScaleBar ScaleBarFor(double scale, double maxPx);

// A number as short decimal text with a point, whatever the locale.
std::string ShortNumber(double value);

}  // namespace quorvane::plan

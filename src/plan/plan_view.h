#pragma once

namespace quorvane::plan {

// A rectangle of ground coordinates (metres).
struct Bounds {
  double minN = 0, minE = 0, maxN = 0, maxE = 0;
  bool empty = true;

  void Add(double n, double e);
  bool Contains(double n, double e) const { return !empty && n >= minN && n <= maxN && e >= minE && e <= maxE; }
};

struct ScreenPoint {
  double x = 0;
  double y = 0;
};

struct GroundPoint {
  double n = 0;
  double e = 0;
};

// What part of the ground a viewport of width x height pixels shows. North is
// up and one metre has the same length on both axes: one scale, no rotation.
struct View {
  double centreN = 0;
  double centreE = 0;
  double scale = 1;  // pixels per metre
  int width = 1;
  int height = 1;

  ScreenPoint ToScreen(double n, double e) const {
    return {width / 2.0 + (e - centreE) * scale, height / 2.0 - (n - centreN) * scale};
  }
  GroundPoint ToGround(double x, double y) const {
    return {centreN - (y - height / 2.0) / scale, centreE + (x - width / 2.0) / scale};
  }
  // The ground the viewport shows, widened by `marginPx` on every side.
  Bounds Visible(double marginPx = 0) const;
};

// Scales beyond these say nothing more and would lose precision.
constexpr double kMinScale = 1e-6;
constexpr double kMaxScale = 1e5;

// The whole of `bounds` centred, `marginPx` kept free on every side. A single
// point, or points on one line, still get a finite scale.
View FitView(const Bounds& bounds, int width, int height, double marginPx);

// Zoomed by `factor` with the ground under (x, y) staying under (x, y).
View ZoomAbout(const View& view, double x, double y, double factor);

// The drawing moved by (dx, dy) pixels, as a drag moves it.
View Pan(const View& view, double dx, double dy);

// The same ground centre and scale in a viewport of another size.
View Resized(const View& view, int width, int height);

}  // namespace quorvane::plan

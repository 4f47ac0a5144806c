#pragma once

#include <QPoint>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "model/texts.h"
#include "plan/overlay.h"
#include "plan/plan.h"
#include "plan/plan_drawing.h"
#include "plan/plan_index.h"
#include "plan/plan_view.h"

namespace quorvane {

// The plan itself: paints the drawing of what the viewport shows and turns
// the wheel, drags and keys into zoom and pan. Wheel zooms about the cursor;
// + and - zoom about the middle, arrows pan, Home fits everything; Page Down
// and Page Up walk from point to point in table order, choosing each. The
// adjusted results of a traverse or an adjustment can be drawn over the plan.
class PlanCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit PlanCanvas(Lang lang, QWidget* parent = nullptr);
  ~PlanCanvas() override;

  // A new plan; the view fits it when `fit` is set or nothing was shown before.
  void SetPlan(plan::Plan plan, bool fit);
  const plan::Plan& Plan() const { return plan_; }
  // With `reveal`, a selection none of whose points is in sight is brought to the middle, at the same zoom.
  void SetSelected(std::vector<int> points, bool reveal = false);
  const std::vector<int>& Selected() const { return selected_; }
  void SetLabels(plan::Labels labels);
  void SetShotLines(bool on);
  void SetLegend(bool on);
  void SetOverlay(plan::Overlay overlay);
  const plan::Overlay& Overlay() const { return overlay_; }
  void SetOverlayShown(bool on);
  void SetEllipseScale(double scale);
  // Whether the point is in sight: inside the viewport and clear of the corners the drawing keeps.
  bool Shows(int point) const;

  const plan::View& View() const { return view_; }
  void SetView(const plan::View& view);
  void FitAll();
  // What the viewport shows; `everyPoint` for files (see DrawOptions).
  plan::Drawing CurrentDrawing(bool everyPoint) const;
  // The plan in a picture of the given size, every point its own marker: the
  // whole plan fitted to it while the view fits it, else the same middle
  // showing at least what the viewport shows.
  plan::Drawing DrawingOfSize(int pictureWidth, int pictureHeight) const;
  // The announcement of a point: its name, row and coordinates.
  QString Describe(int point) const;

 signals:
  // A click or Page Down/Up chose this point.
  void PointChosen(int point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Navigate(const plan::View& view);
  void Step(int direction);
  void CentreOn(int point);
  plan::DrawOptions Options(bool everyPoint) const;
  // The legend follows what is drawn.
  void UpdateLegend();
  void Redraw();

  Lang lang_;
  plan::Plan plan_;
  std::unique_ptr<plan::PlanIndex> index_;
  plan::View view_;
  bool fitted_ = false;  // the view still fits the plan: a resize fits it again
  std::vector<int> selected_;
  plan::Labels labels_ = plan::Labels::Names;
  bool shotLines_ = false;
  bool legendShown_ = true;
  plan::Overlay overlay_;
  bool overlayShown_ = false;
  double ellipseScale_ = 1000;
  std::vector<plan::LegendEntry> legend_;
  std::optional<QPoint> pressedAt_;
  bool dragging_ = false;
};

}  // namespace quorvane

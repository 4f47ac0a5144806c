#include "ui/plan_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "model/text_formats.h"
#include "platform/plan_painter.h"
#include "ui/window_util.h"

namespace quorvane {
namespace {

constexpr double kMarginPx = 24;
constexpr double kKeyZoom = 1.25;
constexpr int kDragStartPx = 3;

}  // namespace

PlanCanvas::PlanCanvas(Lang lang, QWidget* parent) : QWidget(parent), lang_(lang) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(false);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(160, 160);
  index_ = std::make_unique<plan::PlanIndex>(plan_);
}

PlanCanvas::~PlanCanvas() = default;

void PlanCanvas::SetPlan(plan::Plan plan, bool fit) {
  const bool first = plan_.points.empty();
  plan_ = std::move(plan);
  index_ = std::make_unique<plan::PlanIndex>(plan_);
  selected_.clear();
  UpdateLegend();
  if (fit || first || fitted_) {
    FitAll();
  } else {
    update();
  }
}

void PlanCanvas::SetSelected(std::vector<int> points, bool reveal) {
  selected_ = std::move(points);
  if (selected_.size() == 1) setAccessibleName(Describe(selected_.front()));
  if (reveal && !selected_.empty() &&
      std::none_of(selected_.begin(), selected_.end(), [this](int p) { return Shows(p); })) {
    CentreOn(selected_.front());
  }
  update();
}

bool PlanCanvas::Shows(int point) const {
  if (point < 0 || static_cast<std::size_t>(point) >= plan_.points.size()) return false;
  const plan::PlanPoint& p = plan_.points[static_cast<std::size_t>(point)];
  const plan::ScreenPoint at = view_.ToScreen(p.n, p.e);
  if (at.x < 0 || at.y < 0 || at.x > width() || at.y > height()) return false;
  const std::vector<plan::Box> corners = plan::ReservedCorners(width(), height(), Options(false));
  return std::none_of(corners.begin(), corners.end(),
                      [&](const plan::Box& box) { return box.Grown(plan::kStationSize).Contains(at.x, at.y); });
}

void PlanCanvas::CentreOn(int point) {
  const plan::PlanPoint& p = plan_.points.at(static_cast<std::size_t>(point));
  plan::View centred = view_;
  centred.centreN = p.n;
  centred.centreE = p.e;
  Navigate(centred);
}

void PlanCanvas::SetLabels(plan::Labels labels) {
  labels_ = labels;
  update();
}

void PlanCanvas::SetShotLines(bool on) {
  shotLines_ = on;
  update();
}

void PlanCanvas::SetLegend(bool on) {
  legendShown_ = on;
  UpdateLegend();
  Redraw();
}

void PlanCanvas::SetOverlay(plan::Overlay overlay) {
  overlay_ = std::move(overlay);
  UpdateLegend();
  Redraw();
}

void PlanCanvas::SetOverlayShown(bool on) {
  overlayShown_ = on;
  UpdateLegend();
  Redraw();
}

void PlanCanvas::Redraw() {
  // A view that fits everything goes on fitting what is drawn now.
  if (fitted_) {
    FitAll();
  } else {
    update();
  }
}

void PlanCanvas::SetEllipseScale(double scale) {
  ellipseScale_ = scale;
  UpdateLegend();
  update();
}

void PlanCanvas::UpdateLegend() {
  legend_.clear();
  if (legendShown_) legend_ = plan::LegendFor(plan_, overlayShown_ ? &overlay_ : nullptr, ellipseScale_, lang_);
}

void PlanCanvas::SetView(const plan::View& view) {
  view_ = plan::Resized(view, width(), height());
  fitted_ = false;
  update();
}

void PlanCanvas::FitAll() {
  view_ = plan::FitPicture(*index_, width(), height(), kMarginPx, Options(false));
  fitted_ = true;
  update();
}

void PlanCanvas::Navigate(const plan::View& view) {
  view_ = view;
  fitted_ = false;
  update();
}

plan::DrawOptions PlanCanvas::Options(bool everyPoint) const {
  plan::DrawOptions options;
  options.labels = labels_;
  options.shotLinks = shotLines_;
  options.everyPoint = everyPoint;
  options.selected = selected_;
  options.overlay = overlayShown_ && !overlay_.Empty() ? &overlay_ : nullptr;
  options.ellipseScale = ellipseScale_;
  options.legend = legend_;
  return options;
}

plan::Drawing PlanCanvas::CurrentDrawing(bool everyPoint) const {
  return plan::Draw(plan_, *index_, view_, Options(everyPoint));
}

plan::Drawing PlanCanvas::DrawingOfSize(int pictureWidth, int pictureHeight) const {
  const plan::DrawOptions options = Options(true);
  plan::View view;
  if (fitted_) {
    // The whole plan, fitted to the picture as the tool fits it.
    view = plan::FitPicture(*index_, pictureWidth, pictureHeight, kMarginPx, options);
  } else {
    view = plan::Resized(view_, pictureWidth, pictureHeight);
    view.scale *= std::min(static_cast<double>(view.width) / std::max(1, width()),
                           static_cast<double>(view.height) / std::max(1, height()));
    view.scale = std::clamp(view.scale, plan::kMinScale, plan::kMaxScale);
  }
  return plan::Draw(plan_, *index_, view, options);
}

QString PlanCanvas::Describe(int point) const {
  if (point < 0 || static_cast<std::size_t>(point) >= plan_.points.size()) return {};
  const plan::PlanPoint& p = plan_.points[static_cast<std::size_t>(point)];
  QString text = FromUtf8(
      FormatText(TextId::PlanFocusPoint, lang_, {p.name, std::to_string(p.row), FormatFixed4(p.n), FormatFixed4(p.e)}));
  if (!p.warning.empty()) text += QStringLiteral("; ") + FromUtf8(p.warning);
  return text;
}

void PlanCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  PaintPlan(painter, CurrentDrawing(false));
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

void PlanCanvas::resizeEvent(QResizeEvent*) {
  if (fitted_) {
    FitAll();
  } else {
    view_ = plan::Resized(view_, width(), height());
  }
}

void PlanCanvas::wheelEvent(QWheelEvent* event) {
  // One notch (120) zooms by the square root of two.
  const double factor = std::pow(2.0, event->angleDelta().y() / 240.0);
  Navigate(plan::ZoomAbout(view_, event->position().x(), event->position().y(), factor));
  event->accept();
}

void PlanCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressedAt_ = event->position().toPoint();
  dragging_ = false;
}

void PlanCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint at = event->position().toPoint();
  const QPoint delta = at - *pressedAt_;
  if (!dragging_ && delta.manhattanLength() < kDragStartPx) return;
  dragging_ = true;
  setCursor(Qt::ClosedHandCursor);
  pressedAt_ = at;
  Navigate(plan::Pan(view_, delta.x(), delta.y()));
}

void PlanCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressedAt_) return;
  const bool click = !dragging_;
  pressedAt_.reset();
  dragging_ = false;
  unsetCursor();
  if (!click) return;
  if (const auto point = plan::HitTest(*index_, view_, event->position().x(), event->position().y())) {
    emit PointChosen(*point);
  }
}

void PlanCanvas::Step(int direction) {
  if (plan_.points.empty()) return;
  const int count = static_cast<int>(plan_.points.size());
  const int from = selected_.empty() ? (direction > 0 ? -1 : count) : selected_.front();
  const int point = std::clamp(from + direction, 0, count - 1);
  // Bring a point out of sight into the middle; otherwise leave the view alone.
  if (!Shows(point)) CentreOn(point);
  emit PointChosen(point);
  setAccessibleName(Describe(point));
}

void PlanCanvas::keyPressEvent(QKeyEvent* event) {
  const double stepX = width() / 8.0, stepY = height() / 8.0;
  const double midX = width() / 2.0, midY = height() / 2.0;
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: Navigate(plan::ZoomAbout(view_, midX, midY, kKeyZoom)); break;
    case Qt::Key_Minus: Navigate(plan::ZoomAbout(view_, midX, midY, 1 / kKeyZoom)); break;
    // An arrow looks that way: the drawing moves the other.
    case Qt::Key_Left: Navigate(plan::Pan(view_, stepX, 0)); break;
    case Qt::Key_Right: Navigate(plan::Pan(view_, -stepX, 0)); break;
    case Qt::Key_Up: Navigate(plan::Pan(view_, 0, stepY)); break;
    case Qt::Key_Down: Navigate(plan::Pan(view_, 0, -stepY)); break;
    case Qt::Key_Home: FitAll(); break;
    case Qt::Key_PageDown: Step(1); break;
    case Qt::Key_PageUp: Step(-1); break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

bool PlanCanvas::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const auto point = plan::HitTest(*index_, view_, help->pos().x(), help->pos().y());
    if (point) {
      const plan::PlanPoint& p = plan_.points[static_cast<std::size_t>(*point)];
      QString tip = FromUtf8(p.name);
      if (!p.warning.empty()) tip += QLatin1Char('\n') + FromUtf8(p.warning);
      QToolTip::showText(help->globalPos(), tip, this);
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace quorvane

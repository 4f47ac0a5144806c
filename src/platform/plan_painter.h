#pragma once

#include <QImage>
#include <string>

#include "plan/plan_drawing.h"

class QPainter;

namespace quorvane {

// Paints a plan's drawing: the screen widget and the PNG export both come
// here, so they show the same picture. Fonts need a QGuiApplication.
void PaintPlan(QPainter& painter, const plan::Drawing& drawing);

// The drawing on a white image of its own size.
QImage PlanImage(const plan::Drawing& drawing);

// The drawing as the bytes of a PNG file.
std::string PlanPngBytes(const plan::Drawing& drawing);

}  // namespace quorvane

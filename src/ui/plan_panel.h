#pragma once

#include <QDockWidget>

#include "model/texts.h"
#include "plan/overlay.h"
#include "plan/plan.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace quorvane {

class Dialogs;
class PlanCanvas;

// The plan view: a dockable panel beside the table with the plan, its
// options, a line that counts what it shows and a button that saves the
// picture as SVG or PNG at a size the user chooses.
class PlanPanel : public QDockWidget {
  Q_OBJECT

 public:
  PlanPanel(Lang lang, Dialogs& dialogs, QWidget* parent = nullptr);

  // Shows `plan`; its description and the status line tell the counts.
  void SetPlan(plan::Plan plan, bool fit);
  // The adjusted results that can be drawn over the plan; empty, none.
  void SetOverlay(plan::Overlay overlay);
  // The limits beyond which a backsight or check is a warning.
  double ToleranceSeconds() const;
  double ToleranceMetres() const;
  // Saves what the panel shows at width x height; the format by the name's extension (.png, else SVG).
  void SaveTo(const QString& path, int width, int height);

  PlanCanvas* Canvas = nullptr;
  QComboBox* LabelsBox = nullptr;
  QCheckBox* ShotLinesBox = nullptr;
  QLabel* ToleranceLabel = nullptr;
  QDoubleSpinBox* ToleranceBox = nullptr;
  QLabel* ToleranceMetresLabel = nullptr;
  QDoubleSpinBox* ToleranceMetresBox = nullptr;
  QPushButton* SavePictureBtn = nullptr;
  QCheckBox* LegendBox = nullptr;
  QCheckBox* OverlayBox = nullptr;
  QLabel* EllipseScaleLabel = nullptr;
  QSpinBox* EllipseScaleBox = nullptr;
  QLabel* StatusLabel = nullptr;

 signals:
  // The tolerance changed: the plan's warnings must be made again.
  void ToleranceChanged();

 private:
  void SavePictureClick();
  void ShowCounts();
  QString Tr(TextId id) const;

  Lang lang_;
  Dialogs& dialogs_;
};

}  // namespace quorvane

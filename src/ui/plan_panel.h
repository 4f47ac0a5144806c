#pragma once

#include <QDockWidget>

#include "model/texts.h"
#include "plan/plan.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace quorvane {

class Dialogs;
class PlanCanvas;

// The plan view: a dockable panel beside the table with the plan, its
// options and a button that saves the picture as SVG or PNG.
class PlanPanel : public QDockWidget {
  Q_OBJECT

 public:
  PlanPanel(Lang lang, Dialogs& dialogs, QWidget* parent = nullptr);

  // Shows `plan`; its description tells the counts.
  void SetPlan(plan::Plan plan, bool fit);
  double Tolerance() const;
  // Saves what the panel shows; the format by the name's extension (.png, else SVG).
  void SaveTo(const QString& path);

  PlanCanvas* Canvas = nullptr;
  QComboBox* LabelsBox = nullptr;
  QCheckBox* ShotLinesBox = nullptr;
  QLabel* ToleranceLabel = nullptr;
  QDoubleSpinBox* ToleranceBox = nullptr;
  QPushButton* SavePictureBtn = nullptr;

 signals:
  // The backsight tolerance changed: the plan's warnings must be made again.
  void ToleranceChanged();

 private:
  void SavePictureClick();
  QString Tr(TextId id) const;

  Lang lang_;
  Dialogs& dialogs_;
};

}  // namespace quorvane

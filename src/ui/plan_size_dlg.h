#pragma once

#include <QDialog>
#include <QSize>

#include "model/texts.h"

class QDialogButtonBox;
class QLabel;
class QSpinBox;

namespace quorvane {

// The size of a saved picture of the plan, in pixels.
class PlanSizeDlg : public QDialog {
  Q_OBJECT

 public:
  PlanSizeDlg(QSize size, Lang lang, QWidget* parent = nullptr);

  QSize Chosen() const;

  QLabel* WidthLabel;
  QSpinBox* WidthBox;
  QLabel* HeightLabel;
  QSpinBox* HeightBox;
  QDialogButtonBox* Buttons;
};

}  // namespace quorvane

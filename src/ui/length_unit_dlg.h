#pragma once

#include <QDialog>

#include "model/length_units.h"
#include "model/texts.h"

class QButtonGroup;
class QDialogButtonBox;
class QLabel;
class QRadioButton;

namespace quorvane {

// The length unit of a file that does not state one, asked when it is
// opened: metres unless the user knows better.
class LengthUnitDlg : public QDialog {
  Q_OBJECT

 public:
  LengthUnitDlg(const QString& fileName, Lang lang, QWidget* parent = nullptr);

  LengthUnit Chosen() const;

  QLabel* QuestionLabel;
  QRadioButton* MetresRadio;
  QRadioButton* FeetRadio;
  QRadioButton* UsFeetRadio;
  QButtonGroup* UnitGroup;
  QDialogButtonBox* Buttons;
};

// The three units, as a chooser lists them and LengthUnitDlg offers them.
TextId UnitChoiceText(LengthUnit unit);
inline constexpr LengthUnit kLengthUnits[] = {LengthUnit::Metres, LengthUnit::Feet, LengthUnit::UsFeet};

}  // namespace quorvane

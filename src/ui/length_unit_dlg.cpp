#include "ui/length_unit_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/window_util.h"

namespace quorvane {

TextId UnitChoiceText(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::Metres: return TextId::UnitChoiceMetres;
    case LengthUnit::Feet: return TextId::UnitChoiceFeet;
    case LengthUnit::UsFeet: return TextId::UnitChoiceUsFeet;
  }
  return TextId::UnitChoiceMetres;
}

LengthUnitDlg::LengthUnitDlg(const QString& fileName, Lang lang, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LengthUnitDlg"));
  setWindowTitle(FromUtf8(Text(TextId::UnitTitle, lang)));
  auto* box = new QVBoxLayout(this);
  QuestionLabel =
      Named(new QLabel(FromUtf8(FormatText(TextId::UnitQuestion, lang, fileName.toStdString()))), "QuestionLabel");
  QuestionLabel->setWordWrap(true);
  box->addWidget(QuestionLabel);

  UnitGroup = Named(new QButtonGroup(this), "UnitGroup");
  QRadioButton** radios[] = {&MetresRadio, &FeetRadio, &UsFeetRadio};
  const char* names[] = {"MetresRadio", "FeetRadio", "UsFeetRadio"};
  for (std::size_t i = 0; i < std::size(kLengthUnits); ++i) {
    auto* radio = Named(new QRadioButton(FromUtf8(Text(UnitChoiceText(kLengthUnits[i]), lang))), names[i]);
    radio->setAccessibleName(radio->text().remove(QLatin1Char('&')));
    UnitGroup->addButton(radio, static_cast<int>(i));
    box->addWidget(radio);
    *radios[i] = radio;
  }
  // Most files that say nothing are in metres.
  MetresRadio->setChecked(true);

  Buttons = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "Buttons");
  Buttons->button(QDialogButtonBox::Ok)->setText(FromUtf8(Text(TextId::BtnOk, lang)));
  Buttons->button(QDialogButtonBox::Cancel)->setText(FromUtf8(Text(TextId::BtnCancel, lang)));
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  box->addWidget(Buttons);
}

LengthUnit LengthUnitDlg::Chosen() const {
  const int id = UnitGroup->checkedId();
  return id >= 0 && id < static_cast<int>(std::size(kLengthUnits)) ? kLengthUnits[id] : LengthUnit::Metres;
}

}  // namespace quorvane

#include "ui/plan_size_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "plan/plan_drawing.h"
#include "ui/window_util.h"

namespace quorvane {

PlanSizeDlg::PlanSizeDlg(QSize size, Lang lang, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PlanSizeDlg"));
  setWindowTitle(FromUtf8(Text(TextId::PlanSizeTitle, lang)));
  auto* form = new QFormLayout(this);
  auto side = [&](const char* name, int value) {
    auto* box = Named(new QSpinBox, name);
    box->setRange(plan::kMinPictureSide, plan::kMaxPictureSide);
    box->setValue(value);
    return box;
  };
  WidthBox = side("PlanWidthBox", size.width());
  HeightBox = side("PlanHeightBox", size.height());
  WidthLabel = Named(new QLabel(FromUtf8(Text(TextId::PlanSizeWidth, lang))), "PlanWidthLabel");
  HeightLabel = Named(new QLabel(FromUtf8(Text(TextId::PlanSizeHeight, lang))), "PlanHeightLabel");
  for (const auto& [label, box] : {std::pair{WidthLabel, WidthBox}, std::pair{HeightLabel, HeightBox}}) {
    label->setBuddy(box);
    box->setAccessibleName(label->text());
    form->addRow(label, box);
  }
  Buttons = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "PlanSizeButtons");
  QPushButton* ok = Named(Buttons->button(QDialogButtonBox::Ok), "PlanSizeOkBtn");
  QPushButton* cancel = Named(Buttons->button(QDialogButtonBox::Cancel), "PlanSizeCancelBtn");
  ok->setText(FromUtf8(Text(TextId::BtnOk, lang)));
  cancel->setText(FromUtf8(Text(TextId::BtnCancel, lang)));
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(Buttons);
}

QSize PlanSizeDlg::Chosen() const { return QSize(WidthBox->value(), HeightBox->value()); }

}  // namespace quorvane

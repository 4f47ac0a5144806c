#include "ui/ok_bottom_dlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "files/gts7_writer.h"

namespace quorvane {

namespace {

template <class W>
W* Make(QWidget* parent, const char* name, QRect geometry) {
  auto* widget = new W(parent);
  widget->setObjectName(QLatin1String(name));
  widget->setGeometry(geometry);
  return widget;
}

QString Caption(TextId id, Lang lang) { return QString::fromUtf8(Text(id, lang).data(), Text(id, lang).size()); }

}  // namespace

TOKBottomDlg::TOKBottomDlg(Lang lang, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("OKBottomDlg"));
  setFixedSize(320, 231);
  Bevel1 = Make<QFrame>(this, "Bevel1", {8, 8, 297, 161});
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Sunken);
  LabelMsg = Make<QLabel>(this, "LabelMsg", {24, 16, 250, 30});
  CheckBoxAng = Make<QCheckBox>(this, "CheckBoxAng", {16, 64, 110, 17});
  CheckBoxDist = Make<QCheckBox>(this, "CheckBoxDist", {16, 96, 110, 17});
  CheckBoxCoor = Make<QCheckBox>(this, "CheckBoxCoor", {136, 64, 110, 17});
  OKBtn = Make<QPushButton>(this, "OKBtn", {71, 180, 75, 25});
  CancelBtn = Make<QPushButton>(this, "CancelBtn", {167, 180, 75, 25});
  // Enter saves, unless Cancel has the focus: a focused auto-default button takes Enter itself.
  OKBtn->setDefault(true);
  OKBtn->setAutoDefault(true);
  CancelBtn->setAutoDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &TOKBottomDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TOKBottomDlg::CancelBtnClick);
  FormCreate(lang);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TOKBottomDlg::FormCreate(Lang lang) {
  setWindowTitle(Caption(TextId::Gts7Title, lang));
  LabelMsg->setText(Caption(TextId::Gts7Prompt, lang));
  CheckBoxAng->setText(Caption(TextId::Gts7Angle, lang));
  CheckBoxDist->setText(Caption(TextId::Gts7Distance, lang));
  CheckBoxCoor->setText(Caption(TextId::Gts7Coordinate, lang));
  OKBtn->setText(Caption(TextId::Gts7Save, lang));
  CancelBtn->setText(Caption(TextId::Gts7Cancel, lang));
  CheckBoxAng->setChecked(true);
  CheckBoxDist->setChecked(true);
  CheckBoxCoor->setChecked(true);
}

void TOKBottomDlg::OKBtnClick() {
  std::uint32_t chosen = 0;
  if (CheckBoxAng->isChecked()) chosen |= smAngle;
  if (CheckBoxDist->isChecked()) chosen |= smDistance;
  if (CheckBoxCoor->isChecked()) chosen |= smCoordinate;
  // Nothing to save: the dialog stays open.
  if (chosen == 0) return;
  FSaveMask |= chosen;
  accept();
}

void TOKBottomDlg::CancelBtnClick() { reject(); }

}  // namespace quorvane

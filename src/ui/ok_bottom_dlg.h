#pragma once

#include <QDialog>
#include <cstdint>

#include "model/texts.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace quorvane {

// Asks which observation groups a GTS-7 file keeps; the answer is a mask of
// smAngle, smDistance and smCoordinate.
class TOKBottomDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TOKBottomDlg(Lang lang, QWidget* parent = nullptr);

  std::uint32_t GetSaveMask() const { return FSaveMask; }

  QFrame* Bevel1;
  QLabel* LabelMsg;
  QCheckBox* CheckBoxAng;
  QCheckBox* CheckBoxDist;
  QCheckBox* CheckBoxCoor;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 private:
  void FormCreate(Lang lang);
  void OKBtnClick();
  void CancelBtnClick();

  std::uint32_t FSaveMask = 0;
};

}  // namespace quorvane

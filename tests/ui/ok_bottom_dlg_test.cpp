#include "ui/ok_bottom_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "files/gts7_writer.h"

namespace quorvane {
namespace {

TEST(TOKBottomDlg, StartsWithEveryBoxCheckedAndCaptionsInTheLanguage) {
  TOKBottomDlg en(Lang::English);
  EXPECT_EQ(en.windowTitle(), QStringLiteral("Save as GTS-7 file"));
  EXPECT_EQ(en.LabelMsg->text(), QStringLiteral("Please select data you want to save"));
  EXPECT_EQ(en.OKBtn->text(), QStringLiteral("Save"));
  EXPECT_TRUE(en.CheckBoxAng->isChecked() && en.CheckBoxDist->isChecked() && en.CheckBoxCoor->isChecked());
  EXPECT_EQ(en.GetSaveMask(), 0u);
  EXPECT_EQ(en.size(), QSize(320, 231));

  TOKBottomDlg zh(Lang::Chinese);
  EXPECT_EQ(zh.windowTitle(), QStringLiteral("保存为 GTS-7 文件"));
  EXPECT_EQ(zh.CheckBoxCoor->text(), QStringLiteral("坐标"));
  EXPECT_EQ(zh.CancelBtn->text(), QStringLiteral("取消"));
}

TEST(TOKBottomDlg, ConfirmGivesTheMaskOfTheCheckedBoxes) {
  struct Case {
    bool angle, distance, coordinate;
    std::uint32_t mask;
  };
  const Case cases[] = {{true, true, true, 7}, {true, false, true, 5}, {false, true, false, 2}};
  for (const auto& c : cases) {
    TOKBottomDlg dlg(Lang::English);
    dlg.open();
    dlg.CheckBoxAng->setChecked(c.angle);
    dlg.CheckBoxDist->setChecked(c.distance);
    dlg.CheckBoxCoor->setChecked(c.coordinate);
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.GetSaveMask(), c.mask);
  }
}

TEST(TOKBottomDlg, ConfirmWithNothingCheckedStaysOpen) {
  TOKBottomDlg dlg(Lang::English);
  dlg.open();
  QSignalSpy finished(&dlg, &QDialog::finished);
  dlg.CheckBoxAng->setChecked(false);
  dlg.CheckBoxDist->setChecked(false);
  dlg.CheckBoxCoor->setChecked(false);
  dlg.OKBtn->click();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(finished.count(), 0);
  EXPECT_EQ(dlg.GetSaveMask(), 0u);
  dlg.CheckBoxDist->setChecked(true);
  dlg.OKBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.GetSaveMask(), static_cast<std::uint32_t>(smDistance));
}

TEST(TOKBottomDlg, CancelAndEscapeCancel) {
  TOKBottomDlg byButton(Lang::English);
  byButton.open();
  byButton.CancelBtn->click();
  EXPECT_EQ(byButton.result(), QDialog::Rejected);

  TOKBottomDlg byKey(Lang::English);
  byKey.open();
  QTest::keyClick(&byKey, Qt::Key_Escape);
  EXPECT_EQ(byKey.result(), QDialog::Rejected);
  EXPECT_FALSE(byKey.isVisible());
}

TEST(TOKBottomDlg, EnterPressesTheFocusedButtonElseSaves) {
  TOKBottomDlg onCancel(Lang::English);
  onCancel.show();
  onCancel.activateWindow();
  onCancel.CancelBtn->setFocus();
  QTest::keyClick(onCancel.CancelBtn, Qt::Key_Return);
  EXPECT_EQ(onCancel.result(), QDialog::Rejected);
  EXPECT_FALSE(onCancel.isVisible());

  TOKBottomDlg onBox(Lang::English);
  onBox.show();
  onBox.activateWindow();
  onBox.CheckBoxDist->setFocus();
  QTest::keyClick(onBox.CheckBoxDist, Qt::Key_Return);
  EXPECT_EQ(onBox.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace quorvane

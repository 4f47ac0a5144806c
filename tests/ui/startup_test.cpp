#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTableView>

#include "window_fixture.h"

namespace quorvane {
namespace {

using StartupTest = WindowTest;

TEST_F(StartupTest, FirstStartIsEnglishWithDefaultsAndWritesEveryKeyAtClose) {
  TForm1& w = Start();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Quorvane  V1.2.0 (build May  2 2013)"));
  EXPECT_EQ(w.Language(), Lang::English);
  EXPECT_EQ(w.GroupBox4->title(), QStringLiteral("ComPort Setup"));
  EXPECT_EQ(w.CopyBtn->text(), QStringLiteral("Copy data"));
  EXPECT_EQ(w.RadioButton3->text(), QStringLiteral("Tabs"));
  EXPECT_EQ(w.ComboBox2->itemText(2), QStringLiteral("Code File"));
  EXPECT_EQ(w.ComComboBox8->currentText(), QStringLiteral("115200"));
  EXPECT_EQ(w.ComPort1->baudRate(), 115200);
  EXPECT_TRUE(w.RadioButton1->isChecked());
  EXPECT_FALSE(w.CheckBox1->isChecked());
  EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
  EXPECT_EQ(w.ComboBox2->currentIndex(), 0);
  EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
  EXPECT_EQ(w.PanelText(0), QStringLiteral("欢迎使用"));
  EXPECT_EQ(w.PanelText(1), QStringLiteral("总计: 0"));
  EXPECT_EQ(w.PanelText(2), QString());
  EXPECT_EQ(w.StrGrid->model()->headerData(1, Qt::Horizontal), QStringLiteral("Logo"));
  EXPECT_EQ(w.Grid().RowCount(), 2);
  EXPECT_EQ(w.Grid().Cell(0, 1), "1");
  EXPECT_TRUE(dialogs.messages.isEmpty());

  w.close();
  EXPECT_EQ(ReadFile(SettingsPath()),
            "[Form]\nPort=0\nBaudrate=13\nFormat=0\nComma=1\nSpace=0\nTab=0\nReview=0\nEnglish=1\n"
            "PortName=ttyS0\nDataBits=8\nParity=none\nStopBits=1\nKeepTransfers=200\n");
}

TEST_F(StartupTest, ControlsStartEnabledAsTheCommandsAllow) {
  TForm1& w = Start();
  for (QWidget* off : {w.SendBtn, w.PasteBtn, w.InputBtn, w.NewBtn})
    EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
  for (QWidget* on :
       {static_cast<QWidget*>(w.CopyBtn), static_cast<QWidget*>(w.OpenBtn), static_cast<QWidget*>(w.SaveBtn),
        static_cast<QWidget*>(w.ReceiveBtn), static_cast<QWidget*>(w.ComComboBox7)}) {
    EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
  }
  EXPECT_FALSE(w.CheckBox2->isVisibleTo(&w));
  EXPECT_EQ(w.StrGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(w.ComPort1->isOpen());
  // Every named control is findable by its name.
  for (const char* name : {"StrGrid", "ComComboBox7", "ComComboBox8", "TabSheet3", "BitBtn1", "Edit1", "StatusBar1"}) {
    EXPECT_NE(w.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
  }
}

TEST_F(StartupTest, ChineseCaptionsKeepTheStatusStartTextsAndChineseHints) {
  WriteIni("[Form]\nEnglish=0\n");
  TForm1& w = Start();
  EXPECT_EQ(w.Language(), Lang::Chinese);
  EXPECT_EQ(w.GroupBox4->title(), QStringLiteral("串口设置"));
  EXPECT_EQ(w.Label12->text(), QStringLiteral("波特率"));
  EXPECT_EQ(w.CopyBtn->text(), QStringLiteral("复制数据"));
  EXPECT_EQ(w.CheckBox1->text(), QStringLiteral("导出后预览"));
  EXPECT_EQ(w.ComboBox2->itemText(0), QStringLiteral("测量文件"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Quorvane  V1.2.0 (build May  2 2013)"));
  EXPECT_EQ(w.StrGrid->model()->headerData(2, Qt::Horizontal), QStringLiteral("点号/N/水平角"));
  // Header cells are bytes in the code page (GBK).
  EXPECT_EQ(w.Grid().Cell(1, 0), "\xB1\xEA\xCA\xB6");
  EXPECT_EQ(w.PanelText(0), QStringLiteral("欢迎使用"));
  EXPECT_EQ(w.PanelText(1), QStringLiteral("总计: 0"));
  EXPECT_EQ(w.OpenBtn->toolTip(), QStringLiteral("打开文件"));
  w.close();
  EXPECT_NE(ReadFile(SettingsPath()).find("English=0\n"), std::string::npos);
}

// Every group title is drawn whole at the window's first size, in either language.
TEST_F(StartupTest, NoGroupTitleIsCutOff) {
  for (const char* ini : {"[Form]\nEnglish=1\n", "[Form]\nEnglish=0\n"}) {
    SCOPED_TRACE(ini);
    WriteIni(ini);
    TForm1& w = Start();
    w.show();
    QCoreApplication::processEvents();
    for (QWidget* page : {w.TabSheet1, w.TabSheet3}) {
      // Hidden pages are laid out when shown.
      w.PageControl1->setCurrentWidget(page);
      QCoreApplication::processEvents();
      for (const QGroupBox* group : page->findChildren<QGroupBox*>()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        EXPECT_TRUE(group->rect().contains(title)) << group->objectName().toStdString() << ": title " << title.width()
                                                   << " wide at " << title.left() << ", group " << group->width();
      }
    }
    EXPECT_GE(w.PageControl1->width(), 156);
    form.reset();
  }
}

TEST_F(StartupTest, HintsAreChineseInEnglishToo) {
  TForm1& w = Start();
  EXPECT_EQ(w.ComComboBox7->toolTip(), QStringLiteral("选择连接到仪器的串行端口"));
  EXPECT_EQ(w.StrGrid->toolTip(), QStringLiteral("数据显示区域"));
}

TEST_F(StartupTest, SeparatorKeysLastTrueWins) {
  struct Case {
    const char* ini;
    bool comma, space, tab;
  };
  const Case cases[] = {
      {"Comma=0\nSpace=0\nTab=1\n", false, false, true},
      {"Comma=1\nTab=1\n", false, false, true},
      {"Comma=1\nSpace=5\n", false, true, false},
      {"Comma=0\nSpace=0\nTab=0\n", false, false, false},
  };
  for (const auto& c : cases) {
    WriteIni(std::string("[Form]\n") + c.ini);
    TForm1& w = Start();
    EXPECT_EQ(w.RadioButton1->isChecked(), c.comma) << c.ini;
    EXPECT_EQ(w.RadioButton2->isChecked(), c.space) << c.ini;
    EXPECT_EQ(w.RadioButton3->isChecked(), c.tab) << c.ini;
    w.close();
    const std::string saved = ReadFile(SettingsPath());
    EXPECT_NE(saved.find(std::string("Comma=") + (c.comma ? "1" : "0")), std::string::npos) << saved;
    EXPECT_NE(saved.find(std::string("Tab=") + (c.tab ? "1" : "0")), std::string::npos) << saved;
  }
}

TEST_F(StartupTest, LayoutAndBaudRateFromSettings) {
  WriteIni("[Form]\nFormat=6\nBaudrate=7\nReview=1\n");
  TForm1& w = Start();
  EXPECT_EQ(w.ComboBox1->currentIndex(), -1);
  EXPECT_EQ(w.ComComboBox8->currentText(), QStringLiteral("9600"));
  EXPECT_EQ(w.ComComboBox8->currentIndex(), 7);
  EXPECT_EQ(w.ComPort1->baudRate(), 9600);
  EXPECT_TRUE(w.CheckBox1->isChecked());
  w.close();
  const std::string saved = ReadFile(SettingsPath());
  EXPECT_NE(saved.find("Format=-1\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Baudrate=7\n"), std::string::npos) << saved;
}

TEST_F(StartupTest, BaudCodeOutOfRangeLeavesNoSelectionAndKeepsThePortRate) {
  WriteIni("[Form]\nBaudrate=-1\n");
  TForm1& w = Start();
  EXPECT_EQ(w.ComComboBox8->currentIndex(), -1);
  EXPECT_EQ(w.ComPort1->baudRate(), 115200);
}

TEST_F(StartupTest, MachineWithoutPortsSaysSoOnceAndWritesMinusOne) {
  WriteIni("[Form]\nPort=1\nBaudrate=7\nPortName=ttyUSB0\n");
  TForm1& w = Start({});
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("No any Comport found!")});
  EXPECT_EQ(w.ComComboBox7->count(), 0);
  EXPECT_EQ(w.ComComboBox8->count(), 0);
  EXPECT_EQ(w.ComPort1->baudRate(), 115200);
  w.close();
  const std::string saved = ReadFile(SettingsPath());
  EXPECT_NE(saved.find("Port=-1\nBaudrate=-1\n"), std::string::npos) << saved;
  // The adapter the user had chosen is remembered for the day it is plugged in again.
  EXPECT_NE(saved.find("PortName=ttyUSB0"), std::string::npos) << saved;
}

// Without listed ports the chooser is still the way to name a device: the saved one, or one typed.
TEST_F(StartupTest, TypedDeviceReachesThePortWithOrWithoutListedPorts) {
  for (const QStringList& ports : {QStringList{}, QStringList{QStringLiteral("ttyS0")}}) {
    WriteIni("[Form]\nPortName=/dev/pts/7\n");
    TForm1& w = Start(ports);
    EXPECT_EQ(w.ComComboBox7->currentText(), QStringLiteral("/dev/pts/7")) << ports.size();
    EXPECT_EQ(w.ComPort1->portName(), QStringLiteral("pts/7")) << ports.size();
    w.ComComboBox7->setEditText(QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(w.ComPort1->portName(), QStringLiteral("ttyUSB3")) << ports.size();
    w.close();
    EXPECT_NE(ReadFile(SettingsPath()).find("PortName=/dev/ttyUSB3"), std::string::npos) << ports.size();
  }
}

TEST_F(StartupTest, NoPortsMessageInChinese) {
  WriteIni("[Form]\nEnglish=0\n");
  Start({});
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("无任何可用串口!")});
}

TEST_F(StartupTest, SavedPortIsRestoredByNameThenByIndex) {
  struct Case {
    const char* ini;
    QStringList ports;
    int index;
    const char* text;
  };
  const Case cases[] = {
      {"PortName=ttyUSB1\nPort=0\n", {"ttyS0", "ttyUSB0", "ttyUSB1"}, 2, "ttyUSB1"},
      {"PortName=TTYUSB0\n", {"ttyS0", "ttyUSB0"}, 1, "ttyUSB0"},
      {"Port=1\n", {"ttyS0", "ttyUSB0"}, 1, "ttyUSB0"},
      {"Port=5\n", {"ttyS0", "ttyUSB0"}, -1, ""},
      // A typed device that is not listed (a pseudo-terminal) stays in the chooser.
      {"PortName=/dev/pts/7\nPort=0\n", {"ttyS0"}, -1, "/dev/pts/7"},
  };
  for (const auto& c : cases) {
    WriteIni(std::string("[Form]\n") + c.ini);
    TForm1& w = Start(c.ports);
    EXPECT_EQ(w.ComComboBox7->currentIndex(), c.index) << c.ini;
    EXPECT_EQ(w.ComComboBox7->currentText(), QLatin1String(c.text)) << c.ini;
    if (*c.text) {
      // The port drops the "/dev/" of a device path from its name.
      EXPECT_TRUE(QLatin1String(c.text).endsWith(w.ComPort1->portName())) << c.ini;
    }
  }
}

TEST_F(StartupTest, ChoosingAPortAppliesItAtOnce) {
  TForm1& w = Start();
  w.ComComboBox7->setCurrentIndex(1);
  EXPECT_EQ(w.ComPort1->portName(), QStringLiteral("ttyUSB0"));
  w.ComComboBox8->setCurrentIndex(9);
  EXPECT_EQ(w.ComPort1->baudRate(), 19200);
  w.close();
  const std::string saved = ReadFile(SettingsPath());
  EXPECT_NE(saved.find("Port=1\nBaudrate=9\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("PortName=ttyUSB0"), std::string::npos) << saved;
}

TEST_F(StartupTest, SettingsThatCannotBeWrittenAreReportedAndTheWindowStillCloses) {
  // A settings path below a regular file cannot be created, not even by root.
  WriteFile(PathOf(QStringLiteral("blocker")), "x");
  FormDeps deps;
  deps.settingsPath = PathOf(QStringLiteral("blocker/quorvane.INI"));
  deps.dialogs = &dialogs;
  deps.listPorts = [] { return QStringList{QStringLiteral("ttyS0")}; };
  TForm1 w(deps);
  w.show();
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].startsWith(QStringLiteral("Cannot create file"))) << dialogs.errors[0].toStdString();
}

TEST_F(StartupTest, OtherSettingsInTheFileSurviveTheClose) {
  WriteIni("; written by hand\n[Form]\nCodePage=GBK\nEnglish=1\n[Other]\nKey=Value\n");
  Start().close();
  const std::string saved = ReadFile(SettingsPath());
  EXPECT_NE(saved.find("; written by hand"), std::string::npos) << saved;
  EXPECT_NE(saved.find("CodePage=GBK"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[Other]"), std::string::npos) << saved;
}

}  // namespace
}  // namespace quorvane

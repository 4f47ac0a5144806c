#include "ui/main_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdio>
#include <utility>

#include "files/file_probe.h"
#include "files/gts7_writer.h"
#include "files/measure_file.h"
#include "files/measure_text_writer.h"
#include "files/text_lines.h"
#include "link/baud_rates.h"
#include "platform/atomic_file.h"
#include "platform/serial_ports.h"
#include "platform/settings.h"
#include "ui/dialogs.h"
#include "ui/grid_model.h"

namespace quorvane {
namespace {

constexpr const char* kVersionText = "V1.2.0";
constexpr const char* kBuildText = "May  2 2013";

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QPushButton* Button(const char* name) { return Named(new QPushButton, name); }

// A path as the core's file functions take it: the file system's own bytes.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

TForm1::TForm1(FormDeps deps, QWidget* parent)
    : QMainWindow(parent), deps_(std::move(deps)), codePage_(QStringLiteral("GBK")) {
  if (!deps_.listPorts) deps_.listPorts = ListSerialPorts;
  BuildWidgets();
  FormCreate();
}

TForm1::~TForm1() {
  // Child widgets outlive the members; the grid reads the table until it is gone, so it goes first.
  delete StrGrid;
}

QString TForm1::FormatTitle() {
  return FromUtf8(FormatText(TextId::TitleFormat, Lang::English, {kVersionText, kBuildText}));
}

Lang TForm1::Language() const { return CheckBox2->isChecked() ? Lang::English : Lang::Chinese; }

QString TForm1::Tr(TextId id) const { return FromUtf8(Text(id, Language())); }

std::string TForm1::ToCells(std::string_view utf8) const {
  auto bytes = codePage_.Encode(FromUtf8(utf8));
  return bytes ? *bytes : std::string(utf8);
}

QString TForm1::PanelText(int panel) const { return StatusPanels[panel]->text(); }

void TForm1::SetPanel(int panel, const QString& text) { StatusPanels[panel]->setText(text); }

void TForm1::BuildWidgets() {
  setObjectName(QStringLiteral("Form1"));
  resize(785, 563);
  move(590, 159);

  auto* panel = Named(new QFrame, "Panel1");
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->setContentsMargins(1, 1, 1, 1);
  panelLayout->setSpacing(2);
  setCentralWidget(panel);

  model_ = new GridModel(table_, codePage_, this);
  StrGrid = Named(new QTableView, "StrGrid");
  StrGrid->setModel(model_);
  StrGrid->verticalHeader()->hide();
  StrGrid->verticalHeader()->setDefaultSectionSize(20);
  StrGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StrGrid->horizontalHeader()->setHighlightSections(false);
  StrGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StrGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  panelLayout->addWidget(StrGrid, 1);

  PageControl1 = Named(new QStackedWidget, "PageControl1");
  PageControl1->setFixedWidth(156);
  panelLayout->addWidget(PageControl1);

  // Main page: port settings, data operations, data transmission, disk file, exit.
  TabSheet1 = Named(new QWidget, "TabSheet1");
  auto* main = new QVBoxLayout(TabSheet1);
  main->setContentsMargins(4, 4, 4, 4);
  GroupBox4 = Named(new QGroupBox, "GroupBox4");
  {
    auto* grid = new QVBoxLayout(GroupBox4);
    Label11 = Named(new QLabel, "Label11");
    ComComboBox7 = Named(new QComboBox, "ComComboBox7");
    ComComboBox7->setEditable(true);
    ComComboBox7->setInsertPolicy(QComboBox::NoInsert);
    Label12 = Named(new QLabel, "Label12");
    ComComboBox8 = Named(new QComboBox, "ComComboBox8");
    for (QWidget* w : std::initializer_list<QWidget*>{Label11, ComComboBox7, Label12, ComComboBox8}) grid->addWidget(w);
  }
  GroupBox3 = Named(new QGroupBox, "GroupBox3");
  {
    auto* box = new QVBoxLayout(GroupBox3);
    ComboBox2 = Named(new QComboBox, "ComboBox2");
    InputBtn = Button("InputBtn");
    OutputBtn = Button("OutputBtn");
    NewBtn = Button("NewBtn");
    box->addWidget(ComboBox2);
    auto* row = new QHBoxLayout;
    row->addWidget(InputBtn);
    row->addWidget(OutputBtn);
    box->addLayout(row);
    box->addWidget(NewBtn);
  }
  GroupBox6 = Named(new QGroupBox, "GroupBox6");
  {
    auto* box = new QVBoxLayout(GroupBox6);
    ReceiveBtn = Button("ReceiveBtn");
    SendBtn = Button("SendBtn");
    StopBtn = Button("StopBtn");
    auto* row = new QHBoxLayout;
    row->addWidget(ReceiveBtn);
    row->addWidget(SendBtn);
    box->addLayout(row);
    box->addWidget(StopBtn);
  }
  GroupBox5 = Named(new QGroupBox, "GroupBox5");
  {
    auto* grid = new QGridLayout(GroupBox5);
    OpenBtn = Button("OpenBtn");
    SaveBtn = Button("SaveBtn");
    ClearBtn = Button("ClearBtn");
    CopyBtn = Button("CopyBtn");
    PasteBtn = Button("PasteBtn");
    grid->addWidget(OpenBtn, 0, 0);
    grid->addWidget(SaveBtn, 0, 1);
    grid->addWidget(ClearBtn, 1, 0, 1, 2);
    grid->addWidget(CopyBtn, 2, 0, 1, 2);
    grid->addWidget(PasteBtn, 3, 0, 1, 2);
  }
  ExitBtn = Button("ExitBtn");
  CheckBox2 = Named(new QCheckBox, "CheckBox2");
  CheckBox2->hide();
  main->addWidget(GroupBox4);
  main->addWidget(GroupBox3);
  main->addWidget(GroupBox6);
  main->addWidget(GroupBox5);
  main->addStretch(1);
  main->addWidget(ExitBtn);
  main->addWidget(CheckBox2);

  // Edit page.
  TabSheet2 = Named(new QWidget, "TabSheet2");
  {
    auto* box = new QVBoxLayout(TabSheet2);
    AppendBtn = Button("AppendBtn");
    InsertBtn = Button("InsertBtn");
    DelBtn = Button("DelBtn");
    Edit1 = Named(new QLineEdit, "Edit1");
    SearchBtn = Button("SearchBtn");
    OKBtn = Button("OKBtn");
    for (QWidget* w : std::initializer_list<QWidget*>{AppendBtn, InsertBtn, DelBtn, Edit1, SearchBtn})
      box->addWidget(w);
    box->addStretch(1);
    box->addWidget(OKBtn);
  }

  // Exchange page.
  TabSheet3 = Named(new QWidget, "TabSheet3");
  {
    auto* box = new QVBoxLayout(TabSheet3);
    GroupBox1 = Named(new QGroupBox, "GroupBox1");
    ComboBox1 = Named(new QComboBox, "ComboBox1");
    (new QVBoxLayout(GroupBox1))->addWidget(ComboBox1);
    for (const char* layout : {"1) PT,E,N,Z,PO", "2) PT,N,E,Z,PO", "3) PT,PO,E,N,Z", "4) PT,PO,N,E,Z",
                               "5) NUM,PT,PO,N,E,Z", "6) PT,N,E,Z(*.ncn)"}) {
      ComboBox1->addItem(QLatin1String(layout));
    }
    GroupBox2 = Named(new QGroupBox, "GroupBox2");
    RadioButton1 = Named(new QRadioButton, "RadioButton1");
    RadioButton2 = Named(new QRadioButton, "RadioButton2");
    RadioButton3 = Named(new QRadioButton, "RadioButton3");
    SeparatorGroup = new QButtonGroup(this);
    auto* radios = new QVBoxLayout(GroupBox2);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) {
      SeparatorGroup->addButton(r);
      radios->addWidget(r);
    }
    ImportBtn = Button("ImportBtn");
    ExportBtn = Button("ExportBtn");
    CheckBox1 = Named(new QCheckBox, "CheckBox1");
    BitBtn1 = Button("BitBtn1");
    box->addWidget(GroupBox1);
    box->addWidget(GroupBox2);
    box->addWidget(ImportBtn);
    box->addWidget(ExportBtn);
    box->addWidget(CheckBox1);
    box->addStretch(1);
    box->addWidget(BitBtn1);
  }
  PageControl1->addWidget(TabSheet1);
  PageControl1->addWidget(TabSheet2);
  PageControl1->addWidget(TabSheet3);
  // The page is 156 pixels wide and must fit the window's height in either language.
  for (auto* group : PageControl1->findChildren<QGroupBox*>()) {
    group->layout()->setContentsMargins(6, 2, 6, 4);
    group->layout()->setSpacing(3);
  }
  main->setSpacing(2);

  auto* status = Named(new QStatusBar, "StatusBar1");
  status->setSizeGripEnabled(false);
  status->setFixedHeight(25);
  const int widths[3] = {200, 100, 50};
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel;
    StatusPanels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    StatusPanels[i]->setMinimumWidth(widths[i]);
    StatusPanels[i]->setFrameShape(QFrame::Panel);
    StatusPanels[i]->setFrameShadow(QFrame::Sunken);
    status->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
  }
  setStatusBar(status);

  ComPort1 = new QSerialPort(this);
  ComPort1->setObjectName(QStringLiteral("ComPort1"));
  ComPort1->setPortName(QStringLiteral("COM3"));
  ComPort1->setBaudRate(115200);
  ComPort1->setDataBits(QSerialPort::Data8);
  ComPort1->setParity(QSerialPort::NoParity);
  ComPort1->setStopBits(QSerialPort::OneStop);
  ComPort1->setFlowControl(QSerialPort::NoFlowControl);

  connect(StrGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    if (!current.isValid()) return;
    table_.SetRow(current.row() + 1);
    table_.SetCol(current.column());
  });
  // Never replace what the code page cannot hold by "?": the cell keeps its text and the user is told.
  connect(model_, &GridModel::EncodeRefused, this, [this] {
    deps_.dialogs->Message(FromUtf8(FormatText(TextId::CannotEncode, Language(), codePage_.Name().toStdString())));
  });
  connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
  connect(OpenBtn, &QPushButton::clicked, this, &TForm1::OpenBtnClick);
  connect(SaveBtn, &QPushButton::clicked, this, &TForm1::SaveBtnClick);
}

void TForm1::FormCreate() {
  const Settings settings = ReadSettings(deps_.settingsPath);
  codePage_ = CodePage(QString::fromStdString(settings.codePage));
  if (!codePage_.IsValid()) {
    std::fprintf(stderr, "quorvane: unknown code page \"%s\", using GBK\n", settings.codePage.c_str());
    codePage_ = CodePage(QStringLiteral("GBK"));
  }

  ComboBox1->setCurrentIndex(settings.format >= 0 && settings.format < ComboBox1->count() ? settings.format : -1);
  // Checking one radio button unchecks the others: the last true key wins, and none is checked when all are false.
  if (settings.comma) RadioButton1->setChecked(true);
  if (settings.space) RadioButton2->setChecked(true);
  if (settings.tab) RadioButton3->setChecked(true);
  CheckBox1->setChecked(settings.review);
  CheckBox2->setChecked(settings.english);

  ApplyTableLayout(dkMeasure);
  FDataKind = dkMeasure;
  FLinkMode = 0;
  PageControl1->setCurrentWidget(TabSheet1);

  setWindowTitle(FormatTitle());
  SetCaptions();
  SetPanel(0, FromUtf8(Text(TextId::StatusWelcome, Lang::English)));
  SetPanel(1, FromUtf8(Text(TextId::StatusStartTotal, Lang::English)));

  SetupPorts(settings.port, settings.portName, settings.baudrate);
  savedPortName_ = settings.portName;

  ComboBox2->blockSignals(true);
  ComboBox2->setCurrentIndex(0);
  ComboBox2->blockSignals(false);

  for (QWidget* w : std::initializer_list<QWidget*>{SendBtn, PasteBtn, InputBtn, NewBtn}) w->setEnabled(false);
  const int widths[6] = {38, 100, 100, 100, 100, 99};
  for (int c = 0; c < 6; ++c) StrGrid->setColumnWidth(c, widths[c]);
}

void TForm1::SetCaptions() {
  const std::pair<QWidget*, TextId> captions[] = {
      {GroupBox4, TextId::GroupPortSetup},
      {Label11, TextId::LabelComPort},
      {Label12, TextId::LabelBaudRate},
      {GroupBox3, TextId::GroupFileTransfer},
      {InputBtn, TextId::BtnInput},
      {OutputBtn, TextId::BtnOutput},
      {NewBtn, TextId::BtnNew},
      {GroupBox6, TextId::GroupDataTransmission},
      {ReceiveBtn, TextId::BtnReceive},
      {SendBtn, TextId::BtnSend},
      {StopBtn, TextId::BtnStop},
      {GroupBox5, TextId::GroupDiskFile},
      {OpenBtn, TextId::BtnOpen},
      {SaveBtn, TextId::BtnSave},
      {ClearBtn, TextId::BtnClear},
      {CopyBtn, TextId::BtnCopy},
      {PasteBtn, TextId::BtnPaste},
      {ExitBtn, TextId::BtnExit},
      {AppendBtn, TextId::BtnAppend},
      {InsertBtn, TextId::BtnInsert},
      {DelBtn, TextId::BtnDelete},
      {SearchBtn, TextId::BtnSearch},
      {OKBtn, TextId::BtnReturn},
      {GroupBox1, TextId::GroupCoordFormat},
      {GroupBox2, TextId::GroupSeparator},
      {RadioButton1, TextId::RadioComma},
      {RadioButton2, TextId::RadioSpace},
      {RadioButton3, TextId::RadioTabs},
      {ImportBtn, TextId::BtnImport},
      {ExportBtn, TextId::BtnExport},
      {CheckBox1, TextId::CheckPreview},
      {BitBtn1, TextId::BtnReturn},
      {CheckBox2, TextId::CheckEnglish},
  };
  for (const auto& [widget, id] : captions) {
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      group->setTitle(Tr(id));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(Tr(id));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->setText(Tr(id));
    }
  }

  // Hints are Chinese whatever the language.
  const std::pair<QWidget*, TextId> hints[] = {
      {ComComboBox7, TextId::HintPort}, {ComComboBox8, TextId::HintBaud},   {InputBtn, TextId::HintInput},
      {OutputBtn, TextId::HintOutput},  {NewBtn, TextId::HintNew},          {ReceiveBtn, TextId::HintReceive},
      {SendBtn, TextId::HintSend},      {StopBtn, TextId::HintStop},        {OpenBtn, TextId::HintOpen},
      {SaveBtn, TextId::HintSave},      {ClearBtn, TextId::HintClear},      {ExitBtn, TextId::HintExit},
      {AppendBtn, TextId::HintAppend},  {InsertBtn, TextId::HintInsert},    {DelBtn, TextId::HintDelete},
      {Edit1, TextId::HintSearchText},  {SearchBtn, TextId::HintSearch},    {OKBtn, TextId::HintEditReturn},
      {ComboBox1, TextId::HintLayout},  {GroupBox2, TextId::HintSeparator}, {ImportBtn, TextId::HintImport},
      {ExportBtn, TextId::HintExport},  {CheckBox1, TextId::HintPreview},   {BitBtn1, TextId::HintExchangeReturn},
      {StrGrid, TextId::HintGrid},
  };
  for (const auto& [widget, id] : hints) widget->setToolTip(FromUtf8(Text(id, Lang::Chinese)));

  ComboBox2->clear();
  for (TextId id : {TextId::KindMeasure, TextId::KindCoordinate, TextId::KindCode}) ComboBox2->addItem(Tr(id));
}

void TForm1::SetupPorts(int portIndex, const std::string& portName, int baudCode) {
  const auto followPortChooser = [this] {
    connect(ComComboBox7, &QComboBox::currentTextChanged, this, [this](const QString& text) {
      if (!text.isEmpty()) ComPort1->setPortName(text);
    });
  };
  const QString name = QString::fromStdString(portName);
  const QStringList ports = deps_.listPorts();
  if (ports.isEmpty()) {
    // Nothing listed: the baud-rate chooser stays empty and the port keeps its start rate, but a
    // typed device (a pseudo-terminal, an adapter plugged in later) still names the port.
    deps_.dialogs->Message(Tr(TextId::NoComport));
    followPortChooser();
    if (!name.isEmpty()) ComComboBox7->setEditText(name);
    return;
  }
  ComComboBox7->addItems(ports);
  // A saved name beats the saved index: indexes move when adapters come and go.
  int index = name.isEmpty() ? portIndex : ComComboBox7->findText(name, Qt::MatchFixedString);
  ComComboBox7->setCurrentIndex(index >= 0 && index < ComComboBox7->count() ? index : -1);
  if (ComComboBox7->currentIndex() < 0 && !name.isEmpty()) ComComboBox7->setEditText(name);
  if (!ComComboBox7->currentText().isEmpty()) ComPort1->setPortName(ComComboBox7->currentText());
  followPortChooser();

  for (auto text : kBaudTexts) ComComboBox8->addItem(FromUtf8(text));
  ComComboBox8->setCurrentIndex(IsBaudCode(baudCode) ? baudCode : -1);
  if (IsBaudCode(baudCode)) ComPort1->setBaudRate(BaudRateOfCode(baudCode));
  connect(ComComboBox8, &QComboBox::currentIndexChanged, this, [this](int code) {
    if (IsBaudCode(code)) ComPort1->setBaudRate(BaudRateOfCode(code));
  });
}

void TForm1::ApplyTableLayout(TDataKind kind) {
  model_->Rebuild([&](Table& t) {
    quorvane::ApplyTableLayout(t, kind, Language(), [this](std::string_view s) { return ToCells(s); });
  });
}

void TForm1::ShowRowTotal(int count) { SetPanel(1, FromUtf8(RowTotalText(count, Language()))); }

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TForm1::FormClose() {
  if (ComPort1->isOpen()) ComPort1->close();
  Settings settings;
  settings.port = ComComboBox7->currentIndex();
  settings.baudrate = ComComboBox8->currentIndex();
  settings.format = ComboBox1->currentIndex();
  settings.comma = RadioButton1->isChecked();
  settings.space = RadioButton2->isChecked();
  settings.tab = RadioButton3->isChecked();
  settings.review = CheckBox1->isChecked();
  settings.english = CheckBox2->isChecked();
  const QString typed = ComComboBox7->currentText();
  settings.portName = typed.isEmpty() ? savedPortName_ : typed.toStdString();
  settings.codePage = codePage_.Name().toStdString();
  // The window closes even when the settings cannot be kept; the user is told.
  if (auto failure = WriteSettings(deps_.settingsPath, settings))
    deps_.dialogs->Error(FromUtf8(failure->Message(Language())));
}

void TForm1::OpenBtnClick() {
  const auto path = deps_.dialogs->OpenFileName(Tr(TextId::FilterMeasure));
  if (!path) return;
  const MeasureFileLoad load = LoadMeasureFile(LocalPath(*path));
  if (load.probe < 0) {
    deps_.dialogs->Message(FromUtf8(ProbeErrorText(load.probe, Language())));
    return;
  }
  if (load.textError) {
    deps_.dialogs->Error(FromUtf8(load.textError->Message(Language())));
    return;
  }
  if (load.readResult != 0) deps_.dialogs->Message(FromUtf8(LoadErrorText(load.readResult, Language())));

  FDataKind = dkMeasure;
  model_->Rebuild([&](Table& t) {
    LoadMeasureLines(t, FDataKind, load.lines, Language(), [this](std::string_view s) { return ToCells(s); });
  });
  SetPanel(2, *path);
  ShowRowTotal(static_cast<int>(load.lines.size() / 2));
}

void TForm1::SaveBtnClick() {
  const QString filter =
      ComboBox2->currentIndex() == 0 ? Tr(TextId::FilterMeasureSave) : Tr(KindFilterId(NormalizeKind(FDataKind)));
  const auto path = deps_.dialogs->SaveFileName(filter, QStringLiteral("txt"));
  if (!path) return;
  if (QFileInfo::exists(*path) && !deps_.dialogs->Ask(Tr(TextId::ReplaceCaption), Tr(TextId::ReplaceQuestion))) return;

  std::vector<std::string> lines;
  const std::string utf8Path = path->toStdString();
  if (IsGts7Path(utf8Path)) {
    const auto mask = deps_.dialogs->AskSaveMask(Language());
    if (!mask) return;
    lines = Gts7Lines(table_, *mask, ToCells(JobNameOf(utf8Path)));
  } else {
    lines = MeasureTextLines(table_);
  }
  if (auto failure = WriteFileAtomically(LocalPath(*path), JoinCrLf(lines))) {
    deps_.dialogs->Error(FromUtf8(failure->Message(Language())));
  }
}

}  // namespace quorvane

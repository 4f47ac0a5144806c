#include "exchange/exchange_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>

#include "exchange/code_list.h"
#include "exchange/coordinate_export.h"
#include "exchange/coordinate_import.h"
#include "exchange/coordinate_layouts.h"
#include "files/file_probe.h"
#include "files/measure_file.h"
#include "files/record_reader.h"
#include "files/text_lines.h"
#include "platform/atomic_file.h"
#include "ui/dialogs.h"
#include "ui/grid_model.h"
#include "ui/main_window.h"
#include "ui/window_util.h"

// Input and Output, the import and export of coordinates and drawings, and code lists.

namespace quorvane {

void OpenWithSystemViewer(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

char TForm1::ChosenSeparator() const {
  return SeparatorFromButtons(RadioButton1->isChecked(), RadioButton2->isChecked());
}

void TForm1::RemoveDrawingItem() {
  if (ComboBox1->count() <= kDxfItemIndex) return;
  // The chosen layout is not reset: when the drawing was chosen, nothing is.
  const bool wasChosen = ComboBox1->currentIndex() == kDxfItemIndex;
  ComboBox1->removeItem(kDxfItemIndex);
  if (wasChosen) ComboBox1->setCurrentIndex(-1);
}

void TForm1::InputBtnClick() {
  switch (InputActionFor(FDataKind)) {
    case InputAction::None: return;
    case InputAction::ImportPage:
      FDataKind = dkCoordinate;
      ApplyTableLayout(FDataKind);
      PageControl1->setCurrentWidget(TabSheet3);
      ImportBtn->setEnabled(true);
      ExportBtn->setEnabled(false);
      RemoveDrawingItem();
      SetPanel(0, Tr(TextId::ExchangeInputHint));
      SetPanel(1, QString());
      return;
    case InputAction::OpenCodeList: break;
  }

  FDataKind = dkCode;
  ApplyTableLayout(FDataKind);
  const auto path = deps_.dialogs->OpenFileName(Tr(KindFilterId(FDataKind)));
  if (!path) {
    FDataKind = dkMeasure;
    ApplyTableLayout(FDataKind);
    return;
  }
  CodeListLoad load;
  model_->Rebuild([&](Table& t) { load = LoadCodeFile(t, LocalPath(*path)); });
  // Unreadable, empty, or holding control characters: the table becomes one empty row, and panel 1 says so.
  if (load.readError || load.refusal) {
    model_->Rebuild([](Table& t) { ResetTable(t); });
    SetPanel(1, FromUtf8(ZeroTotalText(ZeroTotal::Cleared, Language())));
    if (load.readError) {
      deps_.dialogs->Error(FromUtf8(load.readError->Message(Language())));
    } else {
      deps_.dialogs->Message(FromUtf8(load.refusal->Message(Language())));
    }
    return;
  }
  SetPanel(2, *path);
  ShowRowTotal(table_.Total());
}

void TForm1::OutputBtnClick() {
  const OutputPlan plan = PlanOutput(ComboBox2->currentIndex(), table_);
  switch (plan.action) {
    case OutputPlan::Action::Refuse:
      if (plan.refusal) deps_.dialogs->Message(Tr(*plan.refusal));
      return;
    case OutputPlan::Action::ExportPage:
      if (plan.kind) FDataKind = *plan.kind;
      PageControl1->setCurrentWidget(TabSheet3);
      if (plan.appendDxfItem && ComboBox1->findText(FromUtf8(kDxfItemText), Qt::MatchExactly) < 0) {
        ComboBox1->addItem(FromUtf8(kDxfItemText));
      }
      ImportBtn->setEnabled(false);
      ExportBtn->setEnabled(true);
      if (plan.enableSeparators) GroupBox2->setEnabled(true);
      break;
    case OutputPlan::Action::SaveCodeList:
      if (const auto path = deps_.dialogs->SaveFileName(Tr(KindFilterId(dkCode)), QStringLiteral("txt"))) {
        FDataKind = dkCode;
        ExportCodeList(*path);
      }
      break;
    case OutputPlan::Action::None: break;
  }
  if (plan.chooseFirstLayout) ComboBox1->setCurrentIndex(0);
}

void TForm1::ImportBtnClick() {
  const int layout = ComboBox1->currentIndex();
  const TextId filter = FDataKind == dkCoordinate ? ImportFilterId(layout) : KindFilterId(FDataKind);
  const auto path = deps_.dialogs->OpenFileName(Tr(filter));
  if (!path) return;

  CoordinateImport import;
  model_->Rebuild([&](Table& t) { import = ImportCoordinateFile(t, LocalPath(*path), layout, ChosenSeparator()); });
  if (import.probe < 0) {
    deps_.dialogs->Message(FromUtf8(ProbeErrorText(import.probe, Language())));
    return;
  }
  if (import.readResult != 0) {
    deps_.dialogs->Message(FromUtf8(LoadErrorText(import.readResult, Language())));
    return;
  }
  if (import.readError) {
    deps_.dialogs->Error(FromUtf8(import.readError->Message(Language())));
    return;
  }
  if (import.TextRead()) SetPanel(2, *path);
  if (import.parseError) {
    deps_.dialogs->Error(FromUtf8(import.parseError->Message(Language())));
    return;
  }
  OKBtnClick();
  SetPanel(0, Tr(TextId::ImportOk));
}

void TForm1::ExportBtnClick() {
  const int layout = ComboBox1->currentIndex();
  // Measurement data keeps the filter the Output command gave it.
  const TextId filter = FDataKind == dkCoordinate ? ExportFilterId(layout) : TextId::FilterOutputMeasure;
  const auto path = deps_.dialogs->SaveFileName(Tr(filter), QStringLiteral("txt"));
  if (!path) {
    OKBtnClick();
    return;
  }
  if (QFileInfo::exists(*path) &&
      !deps_.dialogs->Ask(Tr(TextId::ExportReplaceCaption), Tr(TextId::ExportReplaceQuestion))) {
    return;
  }
  // Written as it is made; a point without a number leaves the earlier file as it was.
  const char separator = ChosenSeparator();
  if (auto failure = WriteFileAtomically(
          LocalPath(*path), [&](ByteSink& sink) { return WriteExport(table_, FDataKind, layout, separator, sink); })) {
    // An earlier "exported" must not stand beside a failed export.
    SetPanel(0, QString());
    deps_.dialogs->Error(FromUtf8(failure->Message(Language())));
    return;
  }
  if (CheckBox1->isChecked()) deps_.preview(*path);
  OKBtnClick();
  SetPanel(0, Tr(TextId::ExportOk));
}

void TForm1::ExportCodeList(const QString& path) {
  if (QFileInfo::exists(path) &&
      !deps_.dialogs->Ask(Tr(TextId::ExportReplaceCaption), Tr(TextId::CodeListReplaceQuestion))) {
    return;
  }
  if (auto failure = WriteFileAtomically(LocalPath(path), CodeListBytes(table_))) {
    deps_.dialogs->Error(FromUtf8(failure->Message(Language())));
  }
}

}  // namespace quorvane

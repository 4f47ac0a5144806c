#include "ui/coordinate_export_box.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "exchange/coordinate_export.h"
#include "exchange/coordinate_layouts.h"
#include "model/data_kind.h"
#include "platform/atomic_file.h"
#include "ui/control_list_box.h"
#include "ui/dialogs.h"
#include "ui/window_util.h"

namespace quorvane {
namespace {

QString Tr(TextId id, Lang lang) { return FromUtf8(Text(id, lang)); }

}  // namespace

CoordinateExportBox::CoordinateExportBox(Lang lang, Dialogs& dialogs, QWidget* parent)
    : QGroupBox(Tr(TextId::ComputeExportGroup, lang), parent), lang_(lang), dialogs_(dialogs) {
  setObjectName(QStringLiteral("ExportGroup"));
  row_ = new QHBoxLayout(this);
  // Every coordinate layout, then the drawing.
  ExportLayoutBox = Named(new QComboBox, "ExportLayoutBox");
  for (const CoordinateLayout& layout : CoordinateLayouts()) ExportLayoutBox->addItem(FromUtf8(layout.item));
  ExportLayoutBox->addItem(FromUtf8(kDxfItemText));
  ExportLayoutBox->setAccessibleName(Tr(TextId::ComputeLayout, lang).remove(QLatin1Char('&')));
  ExportSepBox = Named(new QComboBox, "ExportSepBox");
  for (const SeparatorInfo& separator : Separators()) ExportSepBox->addItem(FromUtf8(Text(separator.caption, lang)));
  ExportSepBox->setAccessibleName(Tr(TextId::ComputeSeparator, lang).remove(QLatin1Char('&')));
  ExportUnitBox = UnitChooser("ExportUnitBox", lang);
  ExportBtn = Button("ExportBtn");
  ExportBtn->setText(Tr(TextId::BtnExport, lang));
  ExportBtn->setAccessibleName(Tr(TextId::BtnExport, lang));
  ToTableBtn = Button("ToTableBtn");
  ToTableBtn->setText(Tr(TextId::ComputeToTable, lang));
  ToTableBtn->setAccessibleName(Tr(TextId::ComputeToTable, lang).remove(QLatin1Char('&')));
  row_->addWidget(ExportLayoutBox);
  row_->addWidget(ExportSepBox);
  row_->addWidget(LabelFor(Tr(TextId::ComputeExportUnit, lang), ExportUnitBox));
  row_->addWidget(ExportUnitBox);
  row_->addWidget(ExportBtn);
  row_->addStretch(1);
  row_->addWidget(ToTableBtn);
  SetReady(false);
}

void CoordinateExportBox::AddOption(QWidget* label, QWidget* control) {
  const int at = row_->indexOf(ExportBtn);
  row_->insertWidget(at, label);
  row_->insertWidget(at + 1, control);
  // Added after the buttons, the control would come after them in the Tab order.
  setTabOrder(ExportUnitBox, control);
  setTabOrder(control, ExportBtn);
}

void CoordinateExportBox::SetReady(bool ready) {
  ExportBtn->setEnabled(ready);
  ToTableBtn->setEnabled(ready);
}

bool CoordinateExportBox::Export(std::span<const survey::ReducedPoint> points) {
  const int layout = ExportLayoutBox->currentIndex();
  const auto path = dialogs_.SaveFileName(Tr(ExportFilterId(layout), lang_), FromUtf8(ExportExtension(layout)));
  if (!path) return false;
  if (QFileInfo::exists(*path) &&
      !dialogs_.Ask(Tr(TextId::ExportReplaceCaption, lang_), Tr(TextId::ExportReplaceQuestion, lang_)))
    return false;
  const bool drawing = layout == kDxfItemIndex;
  const LengthUnit unit = UnitAt(ExportUnitBox);
  // A drawing needs a number for every coordinate; the coordinates are made in the unit asked for.
  const Table coordinates = survey::CoordinateTable(points, lang_, drawing ? "0.0000" : "", unit);
  const char separator = Separators()[static_cast<std::size_t>(std::max(0, ExportSepBox->currentIndex()))].character;
  if (auto failure = WriteFileAtomically(LocalPath(*path), [&](ByteSink& sink) {
        return WriteExport(coordinates, dkCoordinate, layout, separator, sink, {unit, true});
      })) {
    dialogs_.Error(FromUtf8(failure->Message(lang_)));
    return false;
  }
  return true;
}

}  // namespace quorvane
